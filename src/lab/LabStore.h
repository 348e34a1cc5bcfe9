#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "common/Notice.h"
#include "quiz/VariantBank.h"
#include "quiz/listGrades.h"
#include "quiz/testAttempt.h"
#include "report/saveFile.h"

namespace trigtest {

// An attempt as it began: the variant the student answers, drawn by the store (on a server,
// the server draws and remembers it).
struct StartedAttempt {
    std::optional<DrawnVariant> drawn;  // set when the attempt began
    long long id = 0;                   // the store's own name for it; 0 on a folder
    std::optional<Notice> notice;       // why it did not begin
};

// Asked by a call after its slow part (a password's hash), just before it writes: false once
// whoever asked has gone (the window closed meanwhile), and then the call writes nothing and
// its outcome is dropped.
using StillWanted = std::function<bool()>;

// What a seat of a lab does with its store, whichever store it is: a folder the lab shares,
// or a school server that checks passwords, draws and grades. The windows know only this.
// Every call may wait for another copy or for the network: the windows make them off the
// window thread, one at a time. Expected failures and store failures come back in the
// outcomes, with Russian notices; no call throws.
class LabStore {
public:
    virtual ~LabStore() = default;

    // A form checkRegistrationForm found ready to store (`checked` is that check's outcome).
    virtual RegistrationOutcome registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                                const StillWanted& stillWanted) = 0;
    // On success the outcome's student is the login this session grades and lists under.
    virtual LoginOutcome logIn(const std::string& login, const std::string& password,
                               const StillWanted& stillWanted) = 0;
    virtual StartedAttempt startAttempt(const std::string& student) = 0;
    // `graded`: whether this attempt was graded before (then nothing is graded again).
    virtual FinishOutcome finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                        const std::string& student) = 0;
    virtual HistoryOutcome grades(const std::string& student) = 0;
    // Forgets the current user; the program ends afterwards in every case.
    virtual LogoutOutcome logOut() = 0;
    // Saves a file the student asked for (a picture of the plot): a regular file, never in or
    // over the store.
    virtual SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes) = 0;
};

}  // namespace trigtest
