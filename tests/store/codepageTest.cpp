#include <gtest/gtest.h>

#include "store/codepage.h"

namespace trigtest {
namespace {

TEST(CodepageTest, EveryAssignedByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != 0x98) all.push_back(static_cast<char>(byte));
    }
    const std::string utf8 = codepage::toUtf8(all);
    const auto back = codepage::fromUtf8(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(CodepageTest, CyrillicMapsToItsWindows1251Bytes) {
    EXPECT_EQ(codepage::fromUtf8("ПЁя"), std::optional<std::string>("\xCF\xA8\xFF"));
    EXPECT_EQ(codepage::toUtf8("\xCF\xA8\xFF"), "ПЁя");
}

TEST(CodepageTest, UnassignedByteReadsAsReplacementCharacter) {
    EXPECT_EQ(codepage::toUtf8("a\x98z"), "a\xEF\xBF\xBDz");
}

TEST(CodepageTest, TextOutsideTheCodePageIsRefused) {
    EXPECT_FALSE(codepage::fromUtf8("汉").has_value());
    EXPECT_FALSE(codepage::fromUtf8("a😀").has_value());
    EXPECT_FALSE(codepage::fromUtf8("\xFF\xFE").has_value());  // not UTF-8 at all
}

}  // namespace
}  // namespace trigtest
