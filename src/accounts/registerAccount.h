#pragma once

#include <array>
#include <optional>
#include <string>

#include "accounts/PasswordHash.h"
#include "common/Notice.h"
#include "store/RecordStore.h"

namespace trigtest {

struct RegistrationForm {
    std::string surname;
    std::string firstName;
    std::string login;
    std::string password;  // as typed; only its hash is stored
};

// What the check of one field says: fine, needs attention, or not reached by this press.
enum class FieldMark { Unchanged, Ok, Question };

struct RegistrationOutcome {
    std::array<FieldMark, 4> marks{FieldMark::Unchanged, FieldMark::Unchanged, FieldMark::Unchanged,
                                   FieldMark::Unchanged};
    std::optional<Notice> notice;
    bool endProgram = false;  // after the notice is closed
};

// What a registration tells the student, whichever store keeps the account.
Notice takenLoginNotice();
Notice registeredNotice();

// The mark as text: "OK", "?", or nullptr for a mark that leaves the earlier one as it is.
const char* markText(FieldMark mark);

// A registration in three steps, so that the slow hash can run off the window thread and the
// store's lock is never held across it:
// 1. the field checks, which touch no file; the form goes on only when readyToStore;
RegistrationOutcome checkRegistrationForm(const RegistrationForm& form);
bool readyToStore(const RegistrationOutcome& checked);
// 2. hashPasswordForStore(form.password, cost) (PasswordHash.h), on any thread;
// 3. under the store's lock, the duplicate check and the write. No hash (libsodium could not
//    make one) gives the notice and writes nothing.
RegistrationOutcome storeRegistration(RecordStore& store, const RegistrationForm& form,
                                      const std::optional<std::string>& passwordHash,
                                      RegistrationOutcome checked);

// All three steps in a row. A store failure comes back as the outcome's notice, never as an exception.
RegistrationOutcome registerAccount(RecordStore& store, const RegistrationForm& form,
                                    const HashCost& cost = HashCost::interactive());

}  // namespace trigtest
