#pragma once

#include <optional>
#include <string_view>

#include "common/Notice.h"
#include "common/StatusLines.h"
#include "store/RecordStore.h"

namespace trigtest {

struct LoginOutcome {
    StatusLines lines;  // the window clears its old lines before printing these
    bool openMenu = false;
    std::optional<Notice> notice;  // a store failure
};

// A store failure comes back as the outcome's notice, never as an exception.
LoginOutcome logIn(RecordStore& store, std::string_view login, std::string_view password);

struct LogoutOutcome {
    std::optional<Notice> notice;  // shown before the program ends
    bool endProgram = true;
};

// Forgets the current user; the program ends afterwards, after the notice of a failure.
LogoutOutcome logOut(RecordStore& store);

}  // namespace trigtest
