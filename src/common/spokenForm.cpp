/*
 * Turns a shown formula into words in one pass over its UTF-8 bytes. The outer function decides
 * whether the whole text is an interval and, if so, speaks its two ends separately; otherwise the
 * text is spoken as one phrase. The phrase step adds its words with generous blanks, and a last
 * tidying pass removes the surplus, so no step needs to know what its neighbours wrote.
 */
#include "common/spokenForm.h"

#include <array>
#include <utility>

namespace trigtest {

namespace {

constexpr std::string_view pi = "П";

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> functionNames{{
    {"sin", "синус"},
    {"cos", "косинус"},
    {"tg", "тангенс"},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLatinLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Cyrillic letters are two bytes in UTF-8, led by 0xD0 or 0xD1.
bool isCyrillicLead(char c) { return c == '\xD0' || c == '\xD1'; }
bool isLetterAt(std::string_view text, std::size_t i) {
    return i < text.size() && (isLatinLetter(text[i]) || isCyrillicLead(text[i]));
}
// Just before i, whether a letter ends: a Latin one, or the second byte of a Cyrillic one.
bool isLetterBefore(std::string_view text, std::size_t i) {
    // The start of the text has no letter before it; a byte of the form 10xxxxxx after a Cyrillic
    // lead is that letter's second byte.
    if (i == 0) return false;
    if (isLatinLetter(text[i - 1])) return true;
    return i >= 2 && isCyrillicLead(text[i - 2]) && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80;
}

// П standing for π: not the first letter of a word such as "Постройте".
bool piAt(std::string_view text, std::size_t i) {
    // i may equal the text's length, which gives an empty rest and false; beyond it substr would
    // throw.
    return text.substr(i).starts_with(pi) && !isLetterAt(text, i + pi.size());
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Words are added with blanks on both sides; this leaves one blank between words and none
// just inside brackets or at the ends.
std::string tidy(std::string_view raw) {
    std::string out;
    for (const char c : raw) {
        if (isBlank(c)) {
            // A blank is dropped at the start, after another blank and after an opening bracket.
            if (!out.empty() && out.back() != ' ' && out.back() != '(') out += ' ';
            continue;
        }
        if (c == ')' && !out.empty() && out.back() == ' ') out.pop_back();
        out += c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// "00" alone, not part of a longer number or of a fraction.
bool infinityAt(std::string_view text, std::size_t i) {
    if (text.substr(i, 2) != "00") return false;
    // Keeps the zeros of "100" and "1.00" as digits.
    if (i > 0 && (isDigit(text[i - 1]) || text[i - 1] == '.')) return false;
    return i + 2 == text.size() || !isDigit(text[i + 2]);
}

// Genitive for the ends of an interval: "от минус бесконечности".
std::string spokenPhrase(std::string_view text, bool genitive) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '-' || c == '+') {
            out += c == '-' ? " минус " : " плюс ";
            ++i;
            continue;
        }
        // Must come before the digit branch, which would copy "00" as a plain number.
        if (infinityAt(text, i)) {
            out += genitive ? " бесконечности " : " бесконечность ";
            i += 2;
            continue;
        }
        // Digits and a П are handled together, because digits may be the factor of a П: in "5П/6"
        // the run ends at 1, where П is found.
        if (isDigit(c) || (piAt(text, i) && !isLetterBefore(text, i))) {
            std::size_t end = i;
            while (end < text.size() && isDigit(text[end])) ++end;
            if (!piAt(text, end)) {
                out.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            // [n]П[/d]: "n пи на d"
            out += ' ';
            // "П/2" has no factor and becomes "пи на 2".
            if (end > i) out.append(text.substr(i, end - i)).append(" ");
            out += "пи";
            end += pi.size();
            // A slash with no digit after it is left for the next rounds, which copy it as it is.
            if (end + 1 < text.size() && text[end] == '/' && isDigit(text[end + 1])) {
                std::size_t denominator = end + 1;
                while (denominator < text.size() && isDigit(text[denominator])) ++denominator;
                out.append(" на ").append(text.substr(end + 1, denominator - end - 1));
                end = denominator;
            }
            out += ' ';
            i = end;
            continue;
        }
        // A name is looked for only where a Latin word begins, so "ctg" is not read as c and a
        // tangent.
        if (isLatinLetter(c) && (i == 0 || !isLatinLetter(text[i - 1]))) {
            bool named = false;
            for (const auto& [shown, spoken] : functionNames) {
                const std::size_t after = i + shown.size();
                // The name must also end there: "sin2x" gives "синус 2x", while "sinx" stays as
                // written.
                if (text.substr(i).starts_with(shown) &&
                    (after == text.size() || !isLatinLetter(text[after]))) {
                    out.append(" ").append(spoken).append(" ");
                    i = after;
                    named = true;
                    break;
                }
            }
            // The continue has to stand outside the search loop to move the outer one on.
            if (named) continue;
        }
        // Other bytes are copied one by one in order, so letters of several bytes come out whole.
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

std::string spokenForm(std::string_view shown) {
    const std::string_view text = trimmed(shown);
    // The length check keeps a lone bracket from serving as both ends.
    if (text.size() >= 2 && (text.front() == '[' || text.front() == '(') &&
        (text.back() == ']' || text.back() == ')')) {
        const std::string_view inside = text.substr(1, text.size() - 2);
        // Exactly one semicolon makes an interval; "(x+1)" or "(a; b; c)" is spoken as a plain
        // phrase.
        const std::size_t semicolon = inside.find(';');
        if (semicolon != std::string_view::npos &&
            inside.find(';', semicolon + 1) == std::string_view::npos) {
            const bool closedLeft = text.front() == '[';
            const bool closedRight = text.back() == ']';
            const char* kind = closedLeft && closedRight     ? "отрезок"
                               : !closedLeft && !closedRight ? "интервал"
                                                             : "полуинтервал";
            // "[-П/2; 00)" is closed on the left only and gives "полуинтервал от минус пи на 2 до
            // бесконечности".
            return tidy(std::string(kind) + " от " + spokenPhrase(inside.substr(0, semicolon), true) +
                        " до " + spokenPhrase(inside.substr(semicolon + 1), true));
        }
    }
    return tidy(spokenPhrase(text, false));
}

}  // namespace trigtest
