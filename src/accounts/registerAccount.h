#pragma once

#include <array>
#include <optional>
#include <string>

#include "accounts/PasswordHash.h"
#include "common/Notice.h"
#include "store/RecordStore.h"

namespace trigtest {

struct RegistrationForm {
    std::string surname;    // t1
    std::string firstName;  // t2
    std::string login;      // t3
    std::string password;   // t4
};

// The small box beside a field (xt1 to xt4).
enum class FieldMark { Unchanged, Ok, Question };

struct RegistrationOutcome {
    std::array<FieldMark, 4> marks{FieldMark::Unchanged, FieldMark::Unchanged, FieldMark::Unchanged,
                                   FieldMark::Unchanged};
    std::optional<Notice> notice;
    bool endProgram = false;  // after the notice is closed
};

// Text shown in a mark box: "OK", "?", or nullptr for a mark that leaves the box as it is.
const char* markText(FieldMark mark);

// A store failure comes back as the outcome's notice, never as an exception.
RegistrationOutcome registerAccount(RecordStore& store, const RegistrationForm& form,
                                    const HashCost& cost = HashCost::interactive());

}  // namespace trigtest
