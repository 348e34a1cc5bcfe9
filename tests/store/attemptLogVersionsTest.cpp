#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"
#include "support/TempStore.h"

namespace trigtest {
namespace {

using test::TempStore;

AttemptRecord recordOf(std::size_t result, const std::string& login) {
    AttemptRecord record;
    record.result = result;
    record.login = login;
    record.time = {2026, 12, 31, 9, 5, 7, 180};
    record.computer = "pc-12";
    record.variant = 3;
    for (std::size_t i = 0; i < record.boxes.size(); ++i) record.boxes[i] = i % 4 == 1;
    record.right = {true, false, true, true, false, false, true};
    record.score = 5;
    record.grade = "3";
    return record;
}

const std::string wholeLine = attemptLine(recordOf(12, "ann"));
// The record's text before its checksum, "12;2026-12-31;09:05:07;+03:00;3;…;ann;".
const std::string wholeText = wholeLine.substr(0, wholeLine.size() - 8);

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct LineCase {
    const char* name;
    std::string line;
    bool read;    // whether the line reads as the record wholeLine holds
    int version;  // what attemptLineVersionOf says of it
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class AttemptLineVersionTest : public ::testing::TestWithParam<LineCase> {};

// Unmarked lines go to the version-1 reader as they always did; marked ones never reach it,
// whatever follows the mark.
TEST_P(AttemptLineVersionTest, ReadsVersionOneAndTellsTheOthersApart) {
    const LineCase& c = GetParam();
    EXPECT_EQ(attemptLineVersionOf(c.line), c.version);
    const std::optional<AttemptRecord> read = parseAttemptLine(c.line);
    EXPECT_EQ(parseAttemptView(c.line).has_value(), c.read);
    if (c.read) {
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, recordOf(12, "ann"));
    } else {
        EXPECT_FALSE(read);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AttemptLineVersionTest,
    ::testing::Values(
        LineCase{"WholeRecord", wholeLine, true, 1},
        LineCase{"CutOff", wholeLine.substr(0, wholeLine.size() - 3), false, 1},
        LineCase{"ChangedByte", replaced(wholeLine, "2026", "2027"), false, 1},
        LineCase{"ChecksumInCapitals",
                 [] {
                     std::string line = wholeLine;
                     for (std::size_t i = line.size() - 8; i < line.size(); ++i)
                         line[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
                     // A checksum of digits alone reads the same either way.
                     if (line == wholeLine) line.back() = 'G';
                     return line;
                 }(),
                 false, 1},
        LineCase{"NoSuchDay", withChecksum(replaced(wholeText, "2026-12-31", "2025-02-29")), false, 1},
        LineCase{"VariantPastTheLast", withChecksum(replaced(wholeText, ";+03:00;3;", ";+03:00;6;")), false,
                 1},
        LineCase{"ResultZero", withChecksum("0" + wholeText.substr(2)), false, 1},
        LineCase{"NoLogin", withChecksum(replaced(wholeText, ";ann;", ";")), false, 1},
        LineCase{"Garbage", "кракозябры", false, 1}, LineCase{"OnlySeparators", ";;;;;;;;;;;;", false, 1},
        LineCase{"SpaceBeforeTheRecord", " " + wholeLine, false, 1},
        LineCase{"MarkWithoutVersion", "v;" + wholeLine, false, 0},
        LineCase{"MarkOfVersionOne", "v1;" + wholeLine, false, 0},
        LineCase{"MarkWithLeadingZero", "v02;" + wholeLine, false, 0},
        LineCase{"MarkWithoutSeparator", "v2", false, 0},
        LineCase{"MarkOfNoNumber", "vx;" + wholeLine, false, 0},
        // A later version's line is never taken for a version-1 one, even with one behind its mark.
        LineCase{"VersionTwoAroundAVersionOneRecord", "v2;" + wholeLine, false, 2},
        LineCase{"VersionTwoWithALargeVariant",
                 "v2;12;2026-12-31;09:05:07;+03:00;184467440737095516;;5;3;pc-12;ann;0123abcd", false, 2},
        LineCase{"FarVersion", "v1000000;?", false, 1000000}),
    [](const auto& c) { return std::string(c.param.name); });

// A log a later copy went on writing: this copy reads every version-1 line, leaves out and
// counts the rest, and its own finishes still land behind them.
TEST(AttemptLogVersionsTest, AMixedLogKeepsEveryVersionOneRecord) {
    TempStore temp;
    temp.record({{"ann", "3"}, {"bob", "3"}, {"cid", "3"}, {"dan", "3"}});
    const std::vector<std::string> lines = {
        attemptLogHeader(),
        attemptLine(recordOf(1, "ann")),
        // Naming result 2 as the version-1 line below does: not a second claim on it.
        "v2;2;2026-12-31;09:05:07;+03:00;184467440737095516;bob;0123abcd",
        attemptLine(recordOf(2, "bob")),
        attemptLine(recordOf(3, "cid")).substr(0, 20),
        "",
        "v9;anything at all",
        attemptLine(recordOf(3, "cid")),
    };
    std::string log;
    for (const std::string& line : lines) log += line + "\r\n";
    temp.write(attemptLogFile, log);
    {
        const StoreLock lock = temp.store().lockExclusive();
        appendAttempt(temp.store(), recordOf(4, "dan"));
    }

    const StoreLock lock = temp.store().lockShared();
    const AttemptDetails details = readAttemptDetails(temp.store(), readResults(temp.store()));
    ASSERT_EQ(details.byResult.size(), 4U);
    EXPECT_EQ(details.byResult[0], recordOf(1, "ann"));
    EXPECT_EQ(details.byResult[1], recordOf(2, "bob"));
    EXPECT_EQ(details.byResult[2], recordOf(3, "cid"));
    EXPECT_EQ(details.byResult[3], recordOf(4, "dan"));
    // The two later lines and the cut-off one; the empty line is no record at all.
    EXPECT_EQ(details.leftOut, 3U);
    EXPECT_EQ(details.laterVersions, 2U);
    EXPECT_EQ(temp.lines(attemptLogFile).front(), attemptLogHeader());
}

}  // namespace
}  // namespace trigtest
