#pragma once

#include <functional>

#include "lab/LabStore.h"
#include "ui/NoticePresenter.h"

namespace trigtest {

// What every window needs from outside; the program passes the real things, tests a store
// over a temporary folder (or a fake one) and a recording presenter.
struct AppContext {
    LabStore* lab = nullptr;
    NoticePresenter* presenter = nullptr;
    // Ends the program: closes every window and leaves the event loop.
    std::function<void()> endProgram;
};

}  // namespace trigtest
