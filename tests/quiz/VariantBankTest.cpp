#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"

namespace trigtest {
namespace {

struct KeyCase {
    int variant;
    std::array<int, 7> options;  // the right option of questions 2 to 8
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << "variant " << c.variant; }

// Variant 3, question 5 is 3: of its intervals only the third is one of increase of -2sin(2x).
const std::array<KeyCase, 5> keyCases = {{
    {1, {3, 1, 2, 1, 3, 3, 2}},
    {2, {1, 3, 1, 2, 1, 3, 2}},
    {3, {2, 2, 1, 3, 3, 1, 2}},
    {4, {1, 2, 2, 1, 3, 1, 3}},
    {5, {1, 3, 2, 2, 1, 3, 1}},
}};

AnswerSheet keySheet(const KeyCase& key) {
    AnswerSheet sheet;
    for (int question = 2; question <= 8; ++question) {
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.options[question - 2]), true);
    }
    return sheet;
}

class AnswerKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AnswerKeyTest, AllKeyBoxesScoreEight) {
    const Score score = scoreAnswers(GetParam().variant, keySheet(GetParam()));
    EXPECT_EQ(score.score, 8);
    EXPECT_EQ(score.errors, "");
}

TEST_P(AnswerKeyTest, EachWrongMissingOrExtraTickCostsExactlyThatQuestion) {
    const KeyCase& key = GetParam();
    for (int question = 2; question <= 8; ++question) {
        const int right = key.options[question - 2];
        const std::string expectedErrors = std::to_string(question) + ",";
        const int rightBox = AnswerSheet::checkNoFor(question, right);
        for (int option = 1; option <= 3; ++option) {
            if (option == right) continue;
            const int otherBox = AnswerSheet::checkNoFor(question, option);
            SCOPED_TRACE("question " + std::to_string(question) + ", option " + std::to_string(option));

            AnswerSheet wrong = keySheet(key);
            wrong.setTicked(rightBox, false);
            wrong.setTicked(otherBox, true);
            AnswerSheet extra = keySheet(key);
            extra.setTicked(otherBox, true);
            for (const AnswerSheet& sheet : {wrong, extra}) {
                const Score score = scoreAnswers(key.variant, sheet);
                EXPECT_EQ(score.score, 7);
                EXPECT_EQ(score.errors, expectedErrors);
            }
        }
        AnswerSheet none = keySheet(key);
        none.setTicked(rightBox, false);
        const Score score = scoreAnswers(key.variant, none);
        EXPECT_EQ(score.score, 7);
        EXPECT_EQ(score.errors, expectedErrors);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, AnswerKeyTest, ::testing::ValuesIn(keyCases), [](const auto& testCase) {
    return "variant" + std::to_string(testCase.param.variant);
});

TEST(AnswerKey, VariantOneKeyBoxesAreTheNamedChecks) {
    AnswerSheet sheet;
    for (int box : {3, 4, 8, 10, 15, 18, 20}) sheet.setTicked(box, true);
    EXPECT_EQ(scoreAnswers(1, sheet).score, 8);
}

TEST(AnswerKey, ErrorsListWrongQuestionsInOrder) {
    AnswerSheet sheet = keySheet(keyCases[0]);
    sheet.setTicked(AnswerSheet::checkNoFor(3, 1), false);
    sheet.setTicked(AnswerSheet::checkNoFor(6, 1), true);
    const Score score = scoreAnswers(1, sheet);
    EXPECT_EQ(score.score, 6);
    EXPECT_EQ(score.errors, "3,6,");

    const Score blank = scoreAnswers(1, AnswerSheet{});
    EXPECT_EQ(blank.score, 1);
    EXPECT_EQ(blank.errors, "2,3,4,5,6,7,8,");
}

struct KeyForCase {
    double number;
    int keyOf;
};

void PrintTo(const KeyForCase& c, std::ostream* os) { *os << c.number << " -> key of " << c.keyOf; }

class KeyForTest : public ::testing::TestWithParam<KeyForCase> {};

TEST_P(KeyForTest, GivesTheKeyOfItsVariant) {
    const auto& expected = keyCases[static_cast<std::size_t>(GetParam().keyOf - 1)].options;
    EXPECT_EQ(keyFor(GetParam().number).options, expected) << "keyFor(" << GetParam().number << ")";
}

INSTANTIATE_TEST_SUITE_P(Numbers, KeyForTest,
                         ::testing::Values(KeyForCase{1, 1}, KeyForCase{2, 2}, KeyForCase{3, 3},
                                           KeyForCase{4, 4}, KeyForCase{5, 5}, KeyForCase{7, 1},
                                           KeyForCase{2.5, 1}, KeyForCase{0, 1}, KeyForCase{-1, 1},
                                           KeyForCase{-3, 1}, KeyForCase{4.999, 1}));

struct TextCase {
    int variant;
    int field;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << "variant " << c.variant << ", Text" << c.field; }

class VariantTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(VariantTextTest, StandsInItsField) {
    EXPECT_EQ(variant(GetParam().variant).field(GetParam().field), GetParam().text);
}

// Corners of the table and the entries most easily shifted by one.
INSTANTIATE_TEST_SUITE_P(Texts, VariantTextTest,
                         ::testing::Values(TextCase{1, 2, "y = 2sin(x)+1"}, TextCase{1, 25, "[0; 3]"},
                                           TextCase{5, 2, "y= tg(3x+2)"}, TextCase{5, 25, "[-4; -4]"},
                                           TextCase{5, 4, "Несуществует"},
                                           TextCase{5, 14, "Не возрастает на отрезке значения"},
                                           TextCase{4, 12, "2П/3"}, TextCase{3, 14, "[5П/6; -П]"},
                                           TextCase{3, 16, "[-5П/3; -4П/3]"}, TextCase{3, 23, "[-1; 4]"},
                                           TextCase{3, 24, "[-2; 2]"}, TextCase{3, 25, "[0; 4]"},
                                           TextCase{2, 3, "[-11П/6; -П/6]"}, TextCase{4, 21, "[-3; 0]"}));

TEST(VariantBank, EveryFieldOfEveryVariantHoldsText) {
    for (int number = 1; number <= 5; ++number) {
        for (int field = 2; field <= 25; ++field) {
            EXPECT_FALSE(variant(number).field(field).empty()) << "variant " << number << ", Text" << field;
        }
    }
}

TEST(VariantBank, CaptionsKeepTheirBlanks) {
    EXPECT_EQ(questionCaption(1), "1. Постройте график функции ");
    EXPECT_EQ(questionCaption(1).back(), ' ');
    EXPECT_EQ(questionCaption(5), "5. Какой из промежутков является промежутком    возрастания  функции");
    EXPECT_EQ(questionCaption(8), "8. Укажите отрезок который является  областью  значения  функции");
    for (int question = 1; question <= 8; ++question) {
        EXPECT_EQ(questionCaption(question).substr(0, 2), std::to_string(question) + ".");
    }
}

TEST(VariantBank, RefusesNumbersOutsideOneToFive) {
    EXPECT_THROW(variant(0), std::out_of_range);
    EXPECT_THROW(variant(6), std::out_of_range);
    EXPECT_THROW(questionCaption(0), std::out_of_range);
    EXPECT_THROW(questionCaption(9), std::out_of_range);
}

struct DrawCase {
    float r;
    int number;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.r << " -> " << c.number; }

class DrawVariantTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawVariantTest, MapsTheUniformValueToAVariant) {
    const DrawnVariant drawn = drawVariant([r = GetParam().r] { return r; });
    EXPECT_EQ(drawn.number, GetParam().number) << "r = " << GetParam().r;
    ASSERT_NE(drawn.variant, nullptr);
    EXPECT_EQ(drawn.variant->texts, variant(GetParam().number).texts);
}

// Out-of-range values (a broken source) are clamped rather than indexing past the bank.
INSTANTIATE_TEST_SUITE_P(Sources, DrawVariantTest,
                         ::testing::Values(DrawCase{0.0f, 1}, DrawCase{0.199999f, 1}, DrawCase{0.2f, 2},
                                           DrawCase{0.4f, 3}, DrawCase{0.6f, 4}, DrawCase{0.799999f, 4},
                                           DrawCase{0.8f, 5}, DrawCase{0.999999f, 5}, DrawCase{1.0f, 5},
                                           DrawCase{-0.5f, 1}, DrawCase{7.0f, 5}));

TEST(DrawVariant, TimeOfDaySourceStaysBelowOne) {
    for (int i = 0; i < 1000; ++i) {
        const float r = timeOfDayUniform();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

}  // namespace
}  // namespace trigtest
