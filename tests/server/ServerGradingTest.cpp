// The server grades with its own copy of the key; it must grade every sheet as the program does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "server/PgConnection.h"
#include "server/ServerStore.h"
#include "testServer.h"

namespace trigtest {
namespace {

using test::TestServer;

// Used twice for each variant, so one test grades 50000 sheets.
constexpr int sheetsPerKind = 25000;

// Uniform sheets mostly score 1 or 2: half of the sample takes each question's key answer,
// a wrong single box, or a random triple, so that every score from 1 to 8 is well covered.
std::vector<AnswerSheet> sampleSheets(int variantNumber, std::mt19937& random) {
    std::vector<AnswerSheet> sheets;
    // One draw fills a sheet, each of its 21 bits being a box: the value 5 ticks boxes 0 and 2.
    std::uniform_int_distribution<std::uint32_t> bits(0, (1U << 21) - 1);
    for (int i = 0; i < sheetsPerKind; ++i) {
        AnswerSheet sheet;
        const std::uint32_t value = bits(random);
        for (int box = 0; box < 21; ++box) sheet.boxes[static_cast<std::size_t>(box)] = ((value >> box) & 1U) != 0;
        sheets.push_back(sheet);
    }
    const AnswerKey key = keyFor(variantNumber);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> option(1, 3);
    std::uniform_int_distribution<int> triple(0, 7);
    for (int i = 0; i < sheetsPerKind; ++i) {
        AnswerSheet sheet;
        for (int question = 2; question <= questionCount; ++question) {
            switch (kind(random)) {
                case 0: sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true); break;
                // The random option may also be the key's own, so this branch sometimes gives a
                // right answer.
                case 1: sheet.setTicked(AnswerSheet::checkNoFor(question, option(random)), true); break;
                default: {
                    // Three bits, one for each option: 5 ticks options 1 and 3, and 0 leaves the
                    // question unanswered.
                    const int boxes = triple(random);
                    for (int o = 1; o <= 3; ++o) sheet.setTicked(AnswerSheet::checkNoFor(question, o), (boxes >> (o - 1)) & 1);
                }
            }
        }
        sheets.push_back(sheet);
    }
    return sheets;
}

class ServerGradingTest : public ::testing::TestWithParam<int> {};

TEST_P(ServerGradingTest, EqualsTheProgramsForASampleOfSheets) {
    TRIGTEST_NEEDS_SERVER();
    const int variantNumber = GetParam();
    // A fixed seed for each variant, so a failing sheet comes up again on the next run.
    std::mt19937 random(static_cast<unsigned>(variantNumber) * 7919U);
    const std::vector<AnswerSheet> sheets = sampleSheets(variantNumber, random);

    // All of them in one call: the sheets go as one array value.
    std::string array = "{";
    for (const AnswerSheet& sheet : sheets) array += boxesText(sheet) + ",";
    // Replaces the comma after the last sheet, which gives "{a,b}" for two sheets. It relies on
    // there being at least one.
    array.back() = '}';
    PgConnection owner(TestServer::owner());
    // SQL promises no row order of its own; the ordinality and ORDER BY make row i the grading of
    // sheet i, which the loop below relies on.
    const PgResult graded = owner.query(
        "SELECT g.score, g.errors, g.grade FROM unnest($2::text[]) WITH ORDINALITY AS b(boxes, n), "
        "LATERAL trigtest.score_sheet($1, b.boxes) g ORDER BY b.n",
        {std::to_string(variantNumber), array});
    ASSERT_EQ(graded.rows(), static_cast<int>(sheets.size()));

    std::array<int, 9> scores{};
    int mismatches = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const Score expected = scoreAnswers(variantNumber, sheets[i]);
        const int row = static_cast<int>(i);
        const std::string server = graded.text(row, 0) + " " + graded.text(row, 1) + " " + graded.text(row, 2);
        const std::string program =
            std::to_string(expected.score) + " " + expected.errors + " " + gradeForScore(expected.score);
        // Counts each difference but describes only the first five, so a wrong key does not flood
        // the output.
        if (server != program && ++mismatches <= 5) {
            ADD_FAILURE() << "sheet " << boxesText(sheets[i]) << ": server " << server << ", program " << program;
        }
        ++scores[static_cast<std::size_t>(expected.score)];
    }
    EXPECT_EQ(mismatches, 0);
    // Checks the sample itself: a score that no sheet reached would leave the equality untested
    // there.
    for (int score = 1; score <= 8; ++score) EXPECT_GT(scores[static_cast<std::size_t>(score)], 0) << score;
}

// Range leaves out its end, so the + 1 brings in the last variant.
INSTANTIATE_TEST_SUITE_P(Server, ServerGradingTest, ::testing::Range(1, variantCount + 1));

}  // namespace
}  // namespace trigtest
