#pragma once

#include <functional>

#include "accounts/PasswordHash.h"
#include "quiz/testAttempt.h"
#include "store/RecordStore.h"
#include "ui/NoticePresenter.h"

namespace trigtest {

// What every window needs from outside; the program passes the real things, tests a
// temporary store, a recording presenter and a fixed random source.
struct AppContext {
    RecordStore* store = nullptr;
    NoticePresenter* presenter = nullptr;
    UniformSource uniform = timeOfDayUniform;
    HashCost hashCost = HashCost::interactive();
    // Ends the program: closes every window and leaves the event loop.
    std::function<void()> endProgram;
};

}  // namespace trigtest
