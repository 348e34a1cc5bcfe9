/*
 * Checks the conversion between Windows-1251 and UTF-8 in both directions, by a round trip over
 * the assigned bytes and by single characters with known bytes. The two directions fail
 * differently: toUtf8 returns text even for the unassigned byte 0x98, while fromUtf8 returns an
 * empty optional when it cannot convert the whole text.
 */
#include <gtest/gtest.h>

#include "store/codepage.h"

namespace trigtest {
namespace {

TEST(CodepageTest, EveryAssignedByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        // 0x98 has no character. It would become U+FFFD, which fromUtf8 refuses, so with it the
        // round trip could not succeed.
        if (byte != 0x98) all.push_back(static_cast<char>(byte));
    }
    const std::string utf8 = codepage::toUtf8(all);
    const auto back = codepage::fromUtf8(utf8);
    // Stops the test here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(CodepageTest, CyrillicMapsToItsWindows1251Bytes) {
    EXPECT_EQ(codepage::fromUtf8("ПЁя"), std::optional<std::string>("\xCF\xA8\xFF"));
    EXPECT_EQ(codepage::toUtf8("\xCF\xA8\xFF"), "ПЁя");
}

struct CodePoint {
    const char* utf8;
    const char* cp1251;
};

// Tests are named after the byte, since the characters are not valid test names.
std::string byteName(const ::testing::TestParamInfo<CodePoint>& info) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // Where char is signed, bytes from 0x80 up are negative and the shift below would give an
    // index outside hex.
    const auto byte = static_cast<unsigned char>(info.param.cp1251[0]);
    // The high half picks the first digit and the low half the second: 0x97 gives "Byte97".
    return std::string("Byte") + hex[byte >> 4] + hex[byte & 0x0F];
}

class CodepageTableTest : public ::testing::TestWithParam<CodePoint> {};

TEST_P(CodepageTableTest, CharacterAndByteMapBothWays) {
    const CodePoint& c = GetParam();
    EXPECT_EQ(codepage::fromUtf8(c.utf8), std::optional<std::string>(c.cp1251));
    EXPECT_EQ(codepage::toUtf8(c.cp1251), c.utf8);
}

// Covers both ends of the upper half, 0x80 and 0xFF, and the neighbours of the unassigned byte,
// 0x97 and 0x99. The no-break space and soft hyphen are written as escapes because they cannot be
// seen in the source.
INSTANTIATE_TEST_SUITE_P(UpperHalf, CodepageTableTest,
                         ::testing::Values(CodePoint{"Ђ", "\x80"}, CodePoint{"€", "\x88"},
                                           CodePoint{"—", "\x97"}, CodePoint{"™", "\x99"},
                                           CodePoint{"џ", "\x9F"}, CodePoint{"\u00A0", "\xA0"},
                                           CodePoint{"Ґ", "\xA5"}, CodePoint{"«", "\xAB"},
                                           CodePoint{"\u00AD", "\xAD"}, CodePoint{"№", "\xB9"},
                                           CodePoint{"ї", "\xBF"}, CodePoint{"А", "\xC0"},
                                           CodePoint{"ё", "\xB8"}, CodePoint{"я", "\xFF"}),
                         byteName);

struct Missing {
    const char* name;
    const char* utf8;
};

class CodepageRefusalTest : public ::testing::TestWithParam<Missing> {};

// A character the code page lacks fails the whole text: nothing is replaced or dropped.
TEST_P(CodepageRefusalTest, CharacterOutsideTheCodePageIsRefused) {
    EXPECT_FALSE(codepage::fromUtf8(GetParam().utf8).has_value());
    // Set between letters that do convert, the character must still fail the text, wherever it
    // stands.
    EXPECT_FALSE(codepage::fromUtf8(std::string("Иван") + GetParam().utf8 + "ов").has_value());
}

// U+0098 would slip through if the unassigned byte were mapped to the code point of the same
// number. In CombiningAccent the letter ў is in the code page and the accent after it is not.
// U+040D lies between two Cyrillic letters that are.
INSTANTIATE_TEST_SUITE_P(
    Characters, CodepageRefusalTest,
    ::testing::Values(Missing{"TwinOfTheUnassignedByte", "\u0098"}, Missing{"ReplacementCharacter", "\uFFFD"},
                      Missing{"LatinAccent", "é"}, Missing{"Greek", "Ω"},
                      Missing{"CombiningAccent", "ў\u0301"}, Missing{"CyrillicOutsideTheTable", "\u040D"},
                      Missing{"OldCyrillic", "\u0460"}, Missing{"LineSeparator", "\u2028"},
                      Missing{"Han", "汉"}, Missing{"OutsideTheBasicPlane", "😀"}),
    [](const ::testing::TestParamInfo<Missing>& c) { return c.param.name; });

TEST(CodepageTest, UnassignedByteReadsAsReplacementCharacter) {
    // EF BF BD is U+FFFD in UTF-8; the letters around the byte come through unchanged.
    EXPECT_EQ(codepage::toUtf8("a\x98z"), "a\xEF\xBF\xBDz");
}

TEST(CodepageTest, TextOutsideTheCodePageIsRefused) {
    EXPECT_FALSE(codepage::fromUtf8("汉").has_value());
    EXPECT_FALSE(codepage::fromUtf8("a😀").has_value());
    EXPECT_FALSE(codepage::fromUtf8("\xFF\xFE").has_value());  // not UTF-8 at all
}

}  // namespace
}  // namespace trigtest
