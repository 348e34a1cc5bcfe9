#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/attemptLog.h"
#include "store/attemptLogV1.h"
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
        "v3;2;2026-12-31;09:05:07;+03:00;184467440737095516;bob;0123abcd",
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
    // The damaged version-2 line, the two later ones and the cut-off one; the empty line is no
    // record at all.
    EXPECT_EQ(details.leftOut, 4U);
    EXPECT_EQ(details.laterVersions, 2U);
    EXPECT_EQ(temp.lines(attemptLogFile).front(), attemptLogHeader());
}

// Version 2: the starts, and the finishes of generated variants.

AttemptRecord finishOf(std::size_t result, const std::string& login, int variant, int minute = 10) {
    AttemptRecord record = recordOf(result, login);
    record.variant = variant;
    record.time.minute = minute;
    return record;
}

AttemptStart startOf(const std::string& login, int variant, int minute = 0) {
    return {login, {2026, 12, 31, 9, minute, 30, 180}, "pc-12", variant};
}

std::string cutShort(const std::string& line) { return line.substr(0, line.size() - 4); }

TEST(AttemptLogVersionTwoTest, LinesHaveTheirFormAndReadBack) {
    EXPECT_EQ(attemptLineVersion, 2);
    const AttemptStart start{"a;b c", {1999, 2, 28, 23, 59, 59, -570}, "pc;\x01ы日x", 123456};
    const std::string startLine = attemptStartLine(start);
    const std::string startText = "v2;start;1999-02-28;23:59:59;-09:30;123456;pc__ы_x;a;b c;";
    ASSERT_EQ(startLine.substr(0, startLine.size() - 8), startText);
    EXPECT_EQ(startLine, withChecksum(startText));
    AttemptStart labelled = start;
    labelled.computer = "pc__ы_x";
    EXPECT_EQ(parseAttemptStartLine(startLine), labelled);
    EXPECT_EQ(attemptLineVersionOf(startLine), 2);
    // A start is no finish.
    EXPECT_FALSE(parseAttemptLine(startLine));

    const AttemptRecord generated = finishOf(12, "ann", 999999);
    const std::string finishLine = attemptLine(generated);
    EXPECT_EQ(finishLine.substr(0, 52), "v2;finish;12;2026-12-31;09:10:07;+03:00;999999;01000");
    EXPECT_EQ(parseAttemptLine(finishLine), generated);
    EXPECT_FALSE(parseAttemptStartLine(finishLine));
    // A fixed variant's finish stays a version-1 line, exactly as before.
    EXPECT_EQ(attemptLine(finishOf(12, "ann", 3, 5)), wholeLine);
    // Every start of a fixed variant and of the identities at both ends reads back.
    for (const int variant : {1, 2, 3, 4, 5, 100000, 999999})
        EXPECT_EQ(parseAttemptStartLine(attemptStartLine(startOf("ann", variant))), startOf("ann", variant));
}

// What a copy that knows version 1 only does with the new lines: its reader takes none of them
// for one of its own, so it leaves them out and goes on with the rest.
TEST(AttemptLogVersionTwoTest, TheVersionOneReaderTakesNoneOfItsLines) {
    for (const std::string& line :
         {attemptStartLine(startOf("ann", 3)), attemptStartLine(startOf("1", 123456)),
          attemptLine(finishOf(1, "ann", 123456))}) {
        EXPECT_FALSE(attemptLogV1::parse(line)) << line;
        EXPECT_FALSE(attemptLogV1::parse(line.substr(3))) << line;
    }
}

struct VersionTwoLineCase {
    const char* name;
    std::string line;
};

void PrintTo(const VersionTwoLineCase& c, std::ostream* os) { *os << c.name; }

class DamagedVersionTwoLineTest : public ::testing::TestWithParam<VersionTwoLineCase> {};

// A version-2 line that is not whole is neither a start nor a finish.
TEST_P(DamagedVersionTwoLineTest, IsNeitherAStartNorAFinish) {
    const std::string& line = GetParam().line;
    EXPECT_EQ(attemptLineVersionOf(line), 2);
    EXPECT_FALSE(parseAttemptStartLine(line));
    EXPECT_FALSE(parseAttemptLine(line));
    EXPECT_FALSE(isAttemptStartLine(line));
}

const std::string startText = [] {
    const std::string line = attemptStartLine(startOf("ann", 123456));
    return line.substr(0, line.size() - 8);
}();
const std::string finishText = [] {
    const std::string line = attemptLine(finishOf(1, "ann", 123456));
    return line.substr(0, line.size() - 8);
}();

INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedVersionTwoLineTest,
    ::testing::Values(
        VersionTwoLineCase{"StartCutShort", cutShort(attemptStartLine(startOf("ann", 123456)))},
        VersionTwoLineCase{"StartWithAChangedByte",
                           replaced(attemptStartLine(startOf("ann", 123456)), "ann", "anm")},
        VersionTwoLineCase{"FinishCutShort", cutShort(attemptLine(finishOf(1, "ann", 123456)))},
        VersionTwoLineCase{"StartOfNoVariant", withChecksum(replaced(startText, ";123456;", ";99999;"))},
        VersionTwoLineCase{"StartOfVariantZero", withChecksum(replaced(startText, ";123456;", ";0;"))},
        VersionTwoLineCase{"StartOfVariantSix", withChecksum(replaced(startText, ";123456;", ";6;"))},
        VersionTwoLineCase{"StartWithLeadingZero", withChecksum(replaced(startText, ";123456;", ";03;"))},
        VersionTwoLineCase{"StartOfSevenDigits", withChecksum(replaced(startText, ";123456;", ";1234567;"))},
        VersionTwoLineCase{"StartWithoutLogin", withChecksum(replaced(startText, ";ann;", ";"))},
        VersionTwoLineCase{"StartOnNoSuchDay", withChecksum(replaced(startText, "2026-12-31", "2026-02-29"))},
        VersionTwoLineCase{"StartOfNoKind", withChecksum(replaced(startText, "v2;start;", "v2;"))},
        VersionTwoLineCase{"StartOfAnotherKind", withChecksum(replaced(startText, "v2;start;", "v2;begin;"))},
        // A fixed variant's finish is a version-1 line; as a version-2 one it is damage.
        VersionTwoLineCase{"FinishOfAFixedVariant", withChecksum(replaced(finishText, ";123456;", ";3;"))},
        VersionTwoLineCase{"FinishOfResultZero",
                           withChecksum(replaced(finishText, "finish;1;", "finish;0;"))},
        VersionTwoLineCase{"FinishWithATernaryBox",
                           withChecksum(replaced(finishText, ";123456;0", ";123456;2"))},
        VersionTwoLineCase{"FinishOfScoreNine", withChecksum(replaced(finishText, ";5;3;", ";9;3;"))}),
    [](const auto& c) { return std::string(c.param.name); });

// A log as the lab leaves it, and what the teacher's side reads of it: each result's details,
// the lines left out, and the attempts begun and never finished.
struct LogCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> results;
    std::vector<std::string> lines;  // after the first line
    std::vector<std::optional<AttemptRecord>> details;
    std::size_t leftOut;
    std::vector<AttemptStart> unfinished;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class AttemptLogContentsTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(AttemptLogContentsTest, ReadsDetailsAndUnfinishedAttempts) {
    const LogCase& c = GetParam();
    TempStore temp;
    temp.record(c.results);
    std::string log = attemptLogHeader() + "\r\n";
    for (const std::string& line : c.lines) log += line + "\r\n";
    temp.write(attemptLogFile, log);

    const StoreLock lock = temp.store().lockShared();
    const AttemptDetails details = readAttemptDetails(temp.store(), readResults(temp.store()));
    EXPECT_EQ(details.byResult, c.details);
    EXPECT_EQ(details.leftOut, c.leftOut);
    EXPECT_EQ(details.laterVersions, 0U);
    EXPECT_EQ(readUnfinishedAttempts(temp.store()), c.unfinished);
}

const std::vector<std::pair<std::string, std::string>> annAndBob{{"ann", "3"}, {"bob", "3"}};

INSTANTIATE_TEST_SUITE_P(
    Logs, AttemptLogContentsTest,
    ::testing::Values(
        LogCase{"VersionOneOnly",
                annAndBob,
                {attemptLine(finishOf(1, "ann", 2)), attemptLine(finishOf(2, "bob", 5))},
                {finishOf(1, "ann", 2), finishOf(2, "bob", 5)},
                0,
                {}},
        LogCase{"VersionTwoOnly",
                annAndBob,
                {attemptStartLine(startOf("ann", 123456, 1)), attemptStartLine(startOf("bob", 654321, 2)),
                 attemptLine(finishOf(1, "ann", 123456)), attemptStartLine(startOf("ann", 111111, 20))},
                {finishOf(1, "ann", 123456), std::nullopt},
                0,
                {startOf("bob", 654321, 2), startOf("ann", 111111, 20)}},
        // Finishes of an older copy that records no starts, then starts of fixed and generated
        // variants with their finishes, in the order a lab writes them.
        LogCase{
            "Mixed",
            {{"ann", "3"}, {"bob", "3"}, {"ann", "3"}, {"bob", "3"}},
            {attemptLine(finishOf(1, "ann", 4)), attemptStartLine(startOf("bob", 2, 5)),
             attemptStartLine(startOf("ann", 500000, 6)), attemptLine(finishOf(2, "bob", 2)),
             attemptLine(finishOf(3, "ann", 500000)), attemptStartLine(startOf("bob", 1, 30)),
             attemptLine(finishOf(4, "bob", 3))},
            {finishOf(1, "ann", 4), finishOf(2, "bob", 2), finishOf(3, "ann", 500000), finishOf(4, "bob", 3)},
            0,
            {startOf("bob", 1, 30)}},
        // Each damaged line is left out and counted once; a damaged start is no unfinished
        // attempt, and a damaged finish ends none.
        LogCase{
            "DamagedVersionTwoLines",
            annAndBob,
            {cutShort(attemptStartLine(startOf("ann", 123456))), attemptStartLine(startOf("bob", 222222, 3)),
             cutShort(attemptLine(finishOf(1, "bob", 222222))), "v2;", "v2;start;",
             attemptLine(finishOf(2, "bob", 4))},
            {std::nullopt, finishOf(2, "bob", 4)},
            4,
            {startOf("bob", 222222, 3)}},
        // The details have nowhere to go, yet the student did finish the attempt.
        LogCase{"VersionTwoFinishWhoseResultIsMissing",
                annAndBob,
                {attemptStartLine(startOf("bob", 123456)), attemptLine(finishOf(3, "bob", 123456))},
                {std::nullopt, std::nullopt},
                1,
                {}},
        // The window was closed and the test begun again on the same variant: the finish is the
        // later attempt's.
        LogCase{"SameVariantStartedTwiceFinishedOnce",
                annAndBob,
                {attemptStartLine(startOf("ann", 3, 1)), attemptStartLine(startOf("ann", 3, 2)),
                 attemptLine(finishOf(1, "ann", 3))},
                {finishOf(1, "ann", 3), std::nullopt},
                0,
                {startOf("ann", 3, 1)}},
        // A finish ends only a start before it, of its own login and variant.
        LogCase{"FinishesEndOnlyTheirOwnStarts",
                {{"ann", "3"}, {"bob", "3"}, {"ann", "3"}},
                {attemptLine(finishOf(1, "ann", 2)), attemptStartLine(startOf("ann", 2, 1)),
                 attemptStartLine(startOf("ann", 300000, 2)), attemptStartLine(startOf("bob", 300000, 3)),
                 attemptLine(finishOf(2, "bob", 300001)), attemptLine(finishOf(3, "ann", 300000))},
                {finishOf(1, "ann", 2), finishOf(2, "bob", 300001), finishOf(3, "ann", 300000)},
                0,
                {startOf("ann", 2, 1), startOf("bob", 300000, 3)}},
        // Two finishes of one variant after two starts end both, the latest first.
        LogCase{"EachFinishEndsOneStart",
                {{"ann", "3"}, {"ann", "3"}},
                {attemptStartLine(startOf("ann", 5, 1)), attemptStartLine(startOf("ann", 5, 2)),
                 attemptLine(finishOf(1, "ann", 5)), attemptLine(finishOf(2, "ann", 5)),
                 attemptLine(finishOf(2, "ann", 5))},
                // Result 2 claimed twice loses its details, as it always has.
                {finishOf(1, "ann", 5), std::nullopt},
                2,
                {}}),
    [](const auto& c) { return std::string(c.param.name); });

// The starts go into the log as finishes do: behind its first line, which names version 1
// still, so copies that know only version 1 keep reading the log.
TEST(AttemptLogVersionTwoTest, StartsAndGeneratedFinishesKeepTheFirstLine) {
    TempStore temp;
    temp.record({{"ann", "3"}});
    {
        const StoreLock lock = temp.store().lockExclusive();
        appendAttemptStart(temp.store(), startOf("ann", 123456));
        appendAttempt(temp.store(), finishOf(1, "ann", 123456));
        appendAttemptStart(temp.store(), startOf("ann", 2, 30));
    }
    EXPECT_EQ(temp.lines(attemptLogFile),
              (std::vector<std::string>{"trigtest attempts;1", attemptStartLine(startOf("ann", 123456)),
                                        attemptLine(finishOf(1, "ann", 123456)),
                                        attemptStartLine(startOf("ann", 2, 30))}));
    EXPECT_EQ(readUnfinishedAttempts(temp.store()), std::vector<AttemptStart>{startOf("ann", 2, 30)});
}

// A log this copy cannot read takes no start either: the attempt must not begin.
TEST(AttemptLogVersionTwoTest, AStartIsRefusedByALogOfAnotherForm) {
    for (const char* first : {"trigtest attempts;2", "1;2026-12-31"}) {
        TempStore temp;
        const std::string before = std::string(first) + "\r\nsomething\r\n";
        temp.write(attemptLogFile, before);
        const StoreLock lock = temp.store().lockExclusive();
        EXPECT_THROW(appendAttemptStart(temp.store(), startOf("ann", 2)), StoreError) << first;
        EXPECT_THROW(readUnfinishedAttempts(temp.store()), StoreError) << first;
        EXPECT_EQ(temp.read(attemptLogFile), before);
    }
}

}  // namespace
}  // namespace trigtest
