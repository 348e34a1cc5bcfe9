#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"
#include "support/TempStore.h"

namespace trigtest {
namespace {

// Far more results than a finish reads of the log's end.
constexpr std::size_t earlier = 10000;

std::string earlierResults() {
    std::string log;
    for (std::size_t i = 0; i < earlier; ++i) log += "student" + std::to_string(i % 30) + "\r\n" + "4\r\n";
    return log;
}

// Results of students whose logins are digits, as grades are.
std::string gradeLikeResults(int n) {
    std::string log;
    for (int i = 0; i < n; ++i) log += "3\r\n5\r\n";
    return log;
}

struct SettleCase {
    const char* name;
    std::string tail;                    // after the earlier results
    std::optional<std::string> counter;  // kol.erm's bytes; nullopt: no file
    std::size_t recorded;                // counted
    std::string tailAfter;               // what is left of the tail
    bool wholeLogRead;
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

std::string counterOf(std::size_t n) { return " " + std::to_string(n) + " \r\n"; }

class SettleResultsTest : public ::testing::TestWithParam<SettleCase> {};

// The log is read from its end and taken at its counter when the two agree; anything else has
// the whole log counted. Either way only a lone login line at the end goes.
TEST_P(SettleResultsTest, CountsTheCompleteResults) {
    const SettleCase& c = GetParam();
    test::TempStore temp;
    const std::string before = earlierResults();
    temp.write(files::results, before + c.tail);
    if (c.counter) temp.write(files::resultCounter, *c.counter);
    int logReads = 0;
    temp.store().setFaultHook([&](RecordStore::Operation op, std::string_view file) {
        if (op == RecordStore::Operation::ReadValues && file == files::results) ++logReads;
    });

    const StoreLock lock = temp.store().lockExclusive();
    EXPECT_EQ(settleResults(temp.store()), c.recorded);
    EXPECT_EQ(temp.read(files::results), before + c.tailAfter);
    // The end is read first; the whole log is a second read.
    EXPECT_EQ(logReads, c.wholeLogRead ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, SettleResultsTest,
    ::testing::Values(SettleCase{"CounterAgrees", "ann\r\n5\r\n", counterOf(earlier + 1), earlier + 1,
                                 "ann\r\n5\r\n", false},
                      SettleCase{"LoneLoginGoes", "ann\r\n5\r\nbob\r\n", counterOf(earlier + 1), earlier + 1,
                                 "ann\r\n5\r\n", false},
                      SettleCase{"LoneLoginWithoutLineEndGoes", "bo", counterOf(earlier), earlier, "", false},
                      SettleCase{"GradeWithoutLineEndCompletesThePair", "ann\r\n5", counterOf(earlier + 1),
                                 earlier + 1, "ann\r\n5", false},
                      SettleCase{"LoginsThatReadLikeGrades", "3\r\n5\r\n4\r\n", counterOf(earlier + 1),
                                 earlier + 1, "3\r\n5\r\n", false},
                      SettleCase{"NoCounter", "", std::nullopt, earlier, "", true},
                      SettleCase{"CounterOfLetters", "ann\r\n", "abc\r\n", earlier, "", true},
                      SettleCase{"CounterLargerThanTheLogCouldHold", "", counterOf(1000000), earlier, "",
                                 true},
                      SettleCase{"CounterSmallerThanTheLinesRead", "", counterOf(3), earlier, "", true},
                      SettleCase{"EveryLineReadCouldBeAGrade", gradeLikeResults(20000),
                                 counterOf(earlier + 20000), earlier + 20000, gradeLikeResults(20000), true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SettleResults, ASmallLogIsCountedWhole) {
    test::TempStore temp;
    temp.write(files::results, "ann\r\n4\r\nbob\r\n");
    temp.write(files::resultCounter, " 7 \r\n");
    const StoreLock lock = temp.store().lockExclusive();
    EXPECT_EQ(settleResults(temp.store()), 1u);
    EXPECT_EQ(temp.read(files::results), "ann\r\n4\r\n");
}

TEST(SettleResults, NoLogHoldsNoResults) {
    test::TempStore temp;
    const StoreLock lock = temp.store().lockExclusive();
    EXPECT_EQ(settleResults(temp.store()), 0u);
    EXPECT_FALSE(temp.store().exists(files::results));
}

}  // namespace
}  // namespace trigtest
