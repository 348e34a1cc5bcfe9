#pragma once

#include <string>

namespace trigtest {

// A modal message the window layer shows and waits on. The program never acts on
// which button was pressed, so the answer is not part of the type.
struct Notice {
    enum class Buttons { Ok, OkCancel };
    // Warning for what went wrong or must be heeded, Information for what was done (a file saved).
    enum class Icon { Warning, Information };

    std::string text;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::Warning;
    // What a screen reader says in place of the text when it must hear more than is shown,
    // such as the grades a notice points to; empty: the text itself.
    std::string spoken = {};

    bool operator==(const Notice&) const = default;
};

}  // namespace trigtest
