#pragma once

#include <string>
#include <string_view>

namespace trigtest {

// How a screen reader should say a formula, interval or tick label as the windows show it
// (UTF-8). The texts write π as the letter "П", which speech reads as "пэ": "5П/6" becomes
// "5 пи на 6"; a П that begins or ends a word ("Постройте") stays a letter. Signs become
// words, "00" standing alone (infinity) becomes "бесконечность", sin, cos and tg their Russian
// names, and a whole "[a; b]", "(a; b)" or "[a; b)" says which kind of interval it is, since
// speech drops brackets. Anything else is kept as it is.
std::string spokenForm(std::string_view shown);

}  // namespace trigtest
