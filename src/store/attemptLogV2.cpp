/*
 * Writes and reads the version-2 lines: the start of an attempt, and the finish of one with a
 * generated variant. Each kind has its own opening text, which its parser tests before spending
 * time on the checksum; after that the fields are read left to right, the position moving past
 * each in turn. Both parsers return views whose names point into the given line, which must
 * outlive them.
 */
#include "store/attemptLogV2.h"

#include <cstdint>
#include <cstring>

#include "store/attemptLogFields.h"

namespace trigtest::attemptLogV2 {

using namespace attemptLogFields;

namespace {

constexpr std::string_view startKind = "v2;start;";
constexpr std::string_view finishKind = "v2;finish;";

// A number of one to `width` digits, no leading zero, followed by ";"; moves `at` past the ";".
template <typename Number>
bool readNumber(const char*& at, const char* end, int width, Number& value) {
    value = 0;
    int length = 0;
    for (; at < end && static_cast<unsigned char>(*at - '0') <= 9; ++at, ++length) {
        // Tested before the digit is added, so the value never grows past width digits and cannot
        // overflow with the widths of 6 and 9 used here.
        if (length == width) return false;
        value = value * 10 + static_cast<Number>(*at - '0');
    }
    // at[-length] is the first digit: "07;" is refused, while "0;" passes and is left to the
    // callers' own range checks.
    if (length == 0 || (length > 1 && at[-length] == '0') || at == end || *at != ';') return false;
    ++at;
    return true;
}

// The computer's name holds no ";"; the login, last, may. Both must be there.
bool readNames(const char* at, const char* end, std::string_view& computer, std::string_view& login) {
    const char* const computerEnd =
        static_cast<const char*>(std::memchr(at, ';', static_cast<std::size_t>(end - at)));
    // A first separator at end - 1 is the closing one, which leaves no place for a login. The
    // separators are what is required: ";;" gives two empty names.
    if (computerEnd == nullptr || computerEnd == end - 1) return false;
    computer = std::string_view(at, static_cast<std::size_t>(computerEnd - at));
    login = std::string_view(computerEnd + 1, static_cast<std::size_t>(end - 1 - (computerEnd + 1)));
    return true;
}

}  // namespace

std::string startLineOf(const AttemptStart& s) {
    return withChecksum(std::string(startKind) + stampText(s.time) + std::to_string(s.variant) + ";" +
                        computerLabel(s.computer) + ";" + s.login + ";");
}

std::optional<AttemptStartView> parseStart(std::string_view line) {
    if (!line.starts_with(startKind)) return std::nullopt;
    const std::optional<std::string_view> checked = checkedText(line);
    if (!checked) return std::nullopt;
    // The checked text still begins with the kind, as the checksum covers it. It cannot be shorter
    // than the kind: the eight hex digits would then have to overlap letters such as "s".
    const char* at = checked->data() + startKind.size();
    const char* const end = checked->data() + checked->size();
    AttemptStartView s;
    // readStamp has no bound of its own, so the length is tested before it is called.
    if (static_cast<std::size_t>(end - at) < stampSize || !readStamp(at, s.time)) return std::nullopt;
    at += stampSize;
    // Starts of fixed variants are version-2 lines too, so both ranges pass here, unlike in
    // parseFinish.
    if (!readNumber(at, end, 6, s.variant) || !isRecordedVariant(s.variant)) return std::nullopt;
    if (!readNames(at, end, s.computer, s.login)) return std::nullopt;
    return s;
}

// After the kind, the fields stand in the order of a version-1 line; the variant may take six
// digits instead of one.
std::string finishLineOf(const AttemptRecord& r) {
    return withChecksum(std::string(finishKind) + std::to_string(r.result) + ";" + stampText(r.time) +
                        std::to_string(r.variant) + ";" + bitText(r.boxes) + ";" + bitText(r.right) + ";" +
                        std::to_string(r.score) + ";" + r.grade + ";" + computerLabel(r.computer) + ";" +
                        r.login + ";");
}

std::optional<AttemptView> parseFinish(std::string_view line) {
    if (!line.starts_with(finishKind)) return std::nullopt;
    const std::optional<std::string_view> checked = checkedText(line);
    if (!checked) return std::nullopt;
    const char* at = checked->data() + finishKind.size();
    const char* const end = checked->data() + checked->size();
    AttemptView r;
    if (!readNumber(at, end, 9, r.result) || r.result == 0) return std::nullopt;
    if (static_cast<std::size_t>(end - at) < stampSize || !readStamp(at, r.time)) return std::nullopt;
    at += stampSize;
    // Only a generated variant's finish is written here: a fixed one's is a version-1 line.
    if (!readNumber(at, end, 6, r.variant) || !isRecordedVariant(r.variant) || r.variant <= variantCount)
        return std::nullopt;
    // Boxes, right answers, score and grade, then at least the two names' separators.
    if (static_cast<std::size_t>(end - at) < gradedPartBytes + 2) return std::nullopt;
    // The length test above lets readGradedPart load eight bytes at a time without passing the
    // end.
    at = readGradedPart(at, r);
    if (at == nullptr) return std::nullopt;
    if (!readNames(at, end, r.computer, r.login)) return std::nullopt;
    return r;
}

}  // namespace trigtest::attemptLogV2
