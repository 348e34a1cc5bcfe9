/*
 * Puts a number of seconds into Russian words, with the noun form chosen by the number's last
 * digits.
 */
#include "remote/waitText.h"

namespace trigtest {

std::string counted(int n, const char* one, const char* few, const char* many) {
    const int lastTwo = n % 100;
    const int last = n % 10;
    // 11 to 14 keep the "many" form despite their last digit: 21 takes "one" and 22 "few", but 11
    // and 112 take "many".
    const char* word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) word = one;
        if (last >= 2 && last <= 4) word = few;
    }
    return std::to_string(n) + " " + word;
}

std::string waitText(int seconds) {
    // Zero or less is told as one second, so the text is never empty.
    if (seconds < 1) seconds = 1;
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    std::string text;
    if (minutes > 0) text = counted(minutes, "минуту", "минуты", "минут");
    if (rest > 0) {
        if (!text.empty()) text += " ";
        text += counted(rest, "секунду", "секунды", "секунд");
    }
    return text;
}

}  // namespace trigtest
