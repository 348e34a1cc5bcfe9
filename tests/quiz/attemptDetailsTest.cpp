/*
 * Finishes quiz attempts in a temporary store and checks what lands in the attempt log, then
 * damages, replaces or fills that log and checks which results still get their details. The
 * fixture's finish() goes through grading, the results file and the log; details() reads both
 * files back and lines the records up with the results. The count of left-out log lines goes into
 * m_leftOut, so details() has to run before that count is looked at. Lines are also written and
 * parsed without a store, to test the round trip, the bit fields and impossible dates.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quiz/attemptDetails.h"
#include "quiz/currentLogin.h"
#include "quiz/testAttempt.h"
#include "store/StoreError.h"
#include "store/attemptLog.h"
#include "store/codepage.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"
#include "support/TempStore.h"

namespace trigtest {
namespace {

using test::TempStore;

// The last number of the time is the offset from UTC in minutes: 180 appears in the log as +03:00.
// A fixed moment lets the tests compare whole lines.
const AttemptStamp lessonStamp{{2026, 12, 31, 9, 5, 7, 180}, "КАБИНЕТ-12"};

// The character at index i stands for box i, and '1' ticks it. A shorter string leaves the
// remaining boxes untouched, so sheetOf("") hands in a sheet without ticks; the string must not be
// longer than the sheet has boxes.
AnswerSheet sheetOf(const std::string& ticks) {
    AnswerSheet sheet;
    for (std::size_t i = 0; i < ticks.size(); ++i) sheet.boxes[i] = ticks[i] == '1';
    return sheet;
}

// Seven questions, 2 to 8, with three boxes each make the 21 characters. checkNoFor counts boxes
// from 1, hence the - 1 for the string index. The right option comes from keyFor, so this works
// for fixed and generated variants alike.
std::string rightTicks(int variant) {
    std::string ticks(21, '0');
    for (int question = 2; question <= 8; ++question)
        ticks[static_cast<std::size_t>(
            AnswerSheet::checkNoFor(question, keyFor(variant).optionFor(question)) - 1)] = '1';
    return ticks;
}
const std::string variantOneRight = rightTicks(1);

class AttemptLogTest : public ::testing::Test {
protected:
    // Finishes for whoever is logged in; with nobody logged in the student is the empty string.
    // The stamp is passed as a callable that holds its own copy.
    FinishOutcome finish(int variant, const AnswerSheet& sheet, const AttemptStamp& stamp = lessonStamp) {
        const std::string student = currentLogin(m_temp.store()).value_or("");
        return finishTest(m_temp.store(), variant, false, sheet, student, [stamp] { return stamp; });
    }
    // Reads the results and the log under one shared lock, so that both belong to the same state
    // of the store. Element i belongs to result i + 1 and is empty where no record fits.
    std::vector<std::optional<AttemptRecord>> details() {
        const StoreLock lock = m_temp.store().lockShared();
        AttemptDetails read = readAttemptDetails(m_temp.store(), readResults(m_temp.store()));
        m_leftOut = read.leftOut;
        return read.byResult;
    }

    TempStore m_temp;
    std::size_t m_leftOut = 0;
};

TEST_F(AttemptLogTest, FinishRecordsWhenWhereAndWhatWasTicked) {
    m_temp.store().replaceFile(files::currentUser, {std::string("Щукина")});
    // Question 3 wrong (options 1 and 3 ticked, where one of them is right), question 8 left empty.
    std::string ticks = variantOneRight;
    // Question 3 owns boxes 4 to 6, which are indexes 3 to 5 here, and question 8 owns indexes 18
    // to 20.
    ticks[3] = '1';
    ticks[5] = '1';
    ticks.replace(18, 3, "000");
    ASSERT_TRUE(finish(1, sheetOf(ticks)).graded);

    // In the seven answers 1011110 the second (question 3) and the last (question 8) are wrong.
    // Five right answers score 6, as seven score 8 in the generated finish further down.
    const std::string bytes = m_temp.read(attemptLogFile);
    // Windows-1251 on disk, CR LF after every line, the form named on the first.
    const std::string head = "trigtest attempts;1\r\n1;2026-12-31;09:05:07;+03:00;1;" + ticks +
                             ";1011110;6;4;\xCA\xC0\xC1\xC8\xCD\xC5\xD2-12;\xD9\xF3\xEA\xE8\xED\xE0;";
    // Eight characters of checksum follow the last semicolon, then CR LF. Their number is checked
    // here, not their value.
    ASSERT_EQ(bytes.size(), head.size() + 8 + 2);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    const auto read = details();
    ASSERT_EQ(read.size(), 1U);
    ASSERT_TRUE(read[0].has_value());
    // The expected record is built from the UTF-8 names, so equality also shows that both Cyrillic
    // names came back from Windows-1251 unharmed.
    EXPECT_EQ(*read[0], attemptRecordFor(1, "Щукина", 1, sheetOf(ticks), lessonStamp));
    EXPECT_EQ(read[0]->score, 6);
    EXPECT_EQ(read[0]->grade, "4");
    // The results file holds two lines for a result, login then grade. lines() gives the bytes as
    // stored, hence the Windows-1251 login.
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"\xD9\xF3\xEA\xE8\xED\xE0", "4"}));
}

TEST_F(AttemptLogTest, AnOlderStoreKeepsItsResultsWithoutDetails) {
    // These two results have no log beside them. The finish that follows must count them, so its
    // record carries number 3 and lands at index 2. A result without a record is not a left-out
    // line, so m_leftOut stays 0.
    m_temp.record({{"ann", "3"}, {"bob", "5"}});
    m_temp.logIn("ann");
    ASSERT_TRUE(finish(2, sheetOf("")).graded);
    const auto read = details();
    ASSERT_EQ(read.size(), 3U);
    EXPECT_FALSE(read[0]);
    EXPECT_FALSE(read[1]);
    ASSERT_TRUE(read[2]);
    EXPECT_EQ(read[2]->result, 3U);
    EXPECT_EQ(read[2]->variant, 2);
    EXPECT_EQ(read[2]->grade, "2");
    EXPECT_EQ(m_leftOut, 0U);
}

TEST_F(AttemptLogTest, ACutOffRecordIsLeftOutAndTheNextOneStillCounts) {
    m_temp.logIn("ann");
    ASSERT_TRUE(finish(1, sheetOf(variantOneRight)).graded);
    const std::string whole = m_temp.read(attemptLogFile);
    // A power cut in the middle of the next finish's record: the result landed, its details half.
    m_temp.write(files::results, "ann\r\n5\r\nann\r\n5\r\n");
    // attemptLine ends in the eight checksum characters and has no line end. Cutting three leaves
    // five of them and no CR LF, so the next finish has to start a new line first; otherwise its
    // record would run on from the broken one and be lost with it.
    const std::string secondLine =
        attemptLine(attemptRecordFor(2, "ann", 1, sheetOf(variantOneRight), lessonStamp));
    m_temp.write(attemptLogFile, whole + *codepage::fromUtf8(secondLine.substr(0, secondLine.size() - 3)));
    ASSERT_TRUE(finish(1, sheetOf(variantOneRight)).graded);

    const auto read = details();
    ASSERT_EQ(read.size(), 3U);
    EXPECT_TRUE(read[0]);
    EXPECT_FALSE(read[1]);
    ASSERT_TRUE(read[2]);
    EXPECT_EQ(read[2]->result, 3U);
    EXPECT_EQ(m_leftOut, 1U);
}

struct MisplacedCase {
    const char* name;
    std::vector<std::string> extraLines;  // written behind a good record of result 1 (login ann)
    // Log lines that reach no result, the good one included when a second record claims its
    // result.
    std::size_t leftOut;
    bool firstKeepsDetails;
};

// GoogleTest finds PrintTo by argument-dependent lookup; without it a failing case would be shown
// as raw bytes.
void PrintTo(const MisplacedCase& c, std::ostream* os) { *os << c.name; }

class MisplacedRecordTest : public AttemptLogTest, public ::testing::WithParamInterface<MisplacedCase> {};

// A record reaches a result only when its number and login are that result's and no other
// record claims it: a result may lack its details, never get another attempt's.
TEST_P(MisplacedRecordTest, NeverGivesAResultAnotherAttemptsDetails) {
    // Result 1 is ann's and has the good record. Result 2 is bob's, and none of the cases holds a
    // valid record for it, so read[1] must stay empty throughout.
    m_temp.record({{"ann", "5"}, {"bob", "2"}});
    const AnswerSheet right = sheetOf(variantOneRight);
    std::string log =
        attemptLogHeader() + "\r\n" + attemptLine(attemptRecordFor(1, "ann", 1, right, lessonStamp)) + "\r\n";
    for (const std::string& line : GetParam().extraLines) log += line + "\r\n";
    m_temp.write(attemptLogFile, *codepage::fromUtf8(log));
    const auto read = details();
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[0].has_value(), GetParam().firstKeepsDetails);
    EXPECT_FALSE(read[1]);
    EXPECT_EQ(m_leftOut, GetParam().leftOut);
}

const AnswerSheet none;
// OtherLogin has the number of bob's result but ann's login; PastTheResults names result 3 of two.
// In ClaimedTwice nothing tells which record is the true one, so both are dropped and 2 are left
// out. An empty line is skipped without being counted.
INSTANTIATE_TEST_SUITE_P(
    Logs, MisplacedRecordTest,
    ::testing::Values(
        MisplacedCase{"OtherLogin", {attemptLine(attemptRecordFor(2, "ann", 1, none, lessonStamp))}, 1, true},
        MisplacedCase{
            "PastTheResults", {attemptLine(attemptRecordFor(3, "ann", 1, none, lessonStamp))}, 1, true},
        MisplacedCase{
            "ClaimedTwice", {attemptLine(attemptRecordFor(1, "ann", 2, none, lessonStamp))}, 2, false},
        MisplacedCase{"ChangedByte",
                      {[] {
                          // Number 2 and login bob fit result 2, so the stale checksum is what
                          // keeps this line out.
                          std::string line = attemptLine(attemptRecordFor(2, "bob", 1, none, lessonStamp));
                          line[5] = '7';  // 2026 becomes 2027
                          return line;
                      }()},
                      1,
                      true},
        MisplacedCase{"Garbage", {"кракозябры", ";;;;;;;;;;;;"}, 2, true},
        MisplacedCase{"EmptyLine", {""}, 0, true}),
    [](const auto& c) { return std::string(c.param.name); });

struct HeaderCase {
    const char* name;
    std::string firstLine;
    StoreError::Kind kind;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class ForeignLogTest : public AttemptLogTest, public ::testing::WithParamInterface<HeaderCase> {};

// A log this copy cannot read is left as it is; the finish still records the result.
TEST_P(ForeignLogTest, IsNeitherReadNorWrittenAndTheResultStands) {
    const std::string before = GetParam().firstLine + "\r\nsomething\r\n";
    m_temp.write(attemptLogFile, before);
    m_temp.logIn("ann");
    EXPECT_TRUE(finish(1, sheetOf(variantOneRight)).graded);
    EXPECT_EQ(m_temp.read(attemptLogFile), before);
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"ann", "5"}));
    // The error's kind and file are checked as well, which EXPECT_THROW alone could not do.
    try {
        details();
        ADD_FAILURE() << "read a log it cannot know";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind);
        EXPECT_EQ(error.file(), attemptLogFile);
    }
}

// A header with a number this code does not know is Unusable; a first line that is no header at
// all is Damaged.
INSTANTIATE_TEST_SUITE_P(Logs, ForeignLogTest,
                         ::testing::Values(HeaderCase{"NewerVersion", "trigtest attempts;2",
                                                      StoreError::Kind::Unusable},
                                           HeaderCase{"NoHeader", "1;2026-12-31", StoreError::Kind::Damaged}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(AttemptLogTest, AFullLogLeavesTheResultWithoutDetails) {
    m_temp.logIn("ann");
    ASSERT_TRUE(finish(1, sheetOf(variantOneRight)).graded);
    const std::string before = m_temp.read(attemptLogFile);
    // The limit is one byte below the log's present size, so no record can be added, while the
    // much shorter results file still has room. The usual limits return before details() reads the
    // files.
    m_temp.store().setSizeLimits(before.size() - 1, RecordStore::defaultLineLimit);
    ASSERT_TRUE(finish(1, sheetOf(variantOneRight)).graded);
    m_temp.store().setSizeLimits(RecordStore::defaultFileSizeLimit, RecordStore::defaultLineLimit);
    EXPECT_EQ(m_temp.read(attemptLogFile), before);
    const auto read = details();
    ASSERT_EQ(read.size(), 2U);
    EXPECT_TRUE(read[0]);
    EXPECT_FALSE(read[1]);
}

TEST(AttemptLineTest, ReadsBackWhatItWrites) {
    // The offset -570 is 9 hours 30 minutes behind UTC, written as -09:30. The computer name holds
    // a field separator and a control character.
    AttemptRecord record = attemptRecordFor(123456, "a;b c", 5, sheetOf("111000101"),
                                            {{1999, 2, 28, 23, 59, 59, -570}, "pc;\x01x"});
    const std::optional<AttemptRecord> back = parseAttemptLine(attemptLine(record));
    ASSERT_TRUE(back);
    // Both odd characters of the computer name come back as underscores, while the login "a;b c"
    // keeps its semicolon.
    record.computer = "pc__x";
    EXPECT_EQ(*back, record);
    EXPECT_NE(attemptLine(record).find(";-09:30;"), std::string::npos);
}

// Boxes and answers are read eight characters at a time: each character of each group counts.
TEST(AttemptLineTest, ReadsEveryBoxAndRefusesAnyCharacterThatIsNoBit) {
    // The record starts from an empty sheet, and its boxes and answers are then overwritten. Score
    // and grade stay as they were, so the round trip also shows that the parser does not hold them
    // against the boxes.
    AttemptRecord record = attemptRecordFor(7, "ann", 3, {}, {{2026, 12, 31, 9, 0, 0, 180}, "pc"});
    for (std::size_t i = 0; i < record.boxes.size(); ++i) record.boxes[i] = i % 3 == 0 || i >= 19;
    record.right = {false, true, true, false, false, true, true};
    const std::string line = attemptLine(record);
    ASSERT_EQ(parseAttemptLine(line), record);
    // "7;2026-12-31;09:00:00;+03:00;3;" comes before the boxes, then ";" and the seven answers.
    const std::size_t boxesAt = std::string("7;2026-12-31;09:00:00;+03:00;3;").size();
    ASSERT_EQ(line.substr(boxesAt, 21), "100100100100100100111");
    // The old checksum is cut off so that withChecksum can put a matching one on each altered
    // text. A refusal is then due to the character itself, not to the checksum.
    const std::string text = line.substr(0, line.size() - 8);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < 21; ++i) positions.push_back(boxesAt + i);
    for (std::size_t i = 0; i < 7; ++i) positions.push_back(boxesAt + 22 + i);
    for (const std::size_t at : positions) {
        // '/' and '2' are the neighbours of '0' and '1' in ASCII, and 0xB1 is '1' with the top bit
        // set, so a check that looks at some of the bits would let one through.
        for (const char bad : {'2', '/', 'a', ' ', static_cast<char>(0xB1)}) {
            std::string damaged = text;
            damaged[at] = bad;
            EXPECT_FALSE(parseAttemptLine(withChecksum(damaged))) << "position " << at << ": " << bad;
        }
        // A bit turned over is still a record, with that bit turned.
        std::string flipped = text;
        flipped[at] = flipped[at] == '0' ? '1' : '0';
        const std::optional<AttemptRecord> other = parseAttemptLine(withChecksum(flipped));
        ASSERT_TRUE(other) << "position " << at;
        EXPECT_NE(*other, record);
    }
}

TEST(AttemptLineTest, RefusesDatesThatDoNotExist) {
    // 2025 is no leap year. The line is well formed and has a valid checksum, so the date alone is
    // the reason to refuse it.
    const AttemptRecord record = attemptRecordFor(1, "a", 1, {}, {{2025, 2, 29, 10, 0, 0, 0}, "pc"});
    EXPECT_FALSE(parseAttemptLine(attemptLine(record)));
}

// A start goes into the log in its form on disk, Windows-1251 and CR LF, the first line first.
TEST_F(AttemptLogTest, AStartIsRecordedInTheLogsOwnForm) {
    recordAttemptStart(m_temp.store(), "Щукина", 4, [] { return lessonStamp; });
    recordAttemptStart(m_temp.store(), "Щукина", 123456, [] { return lessonStamp; });
    const std::string start = attemptStartLine({"Щукина", lessonStamp.time, lessonStamp.computer, 4});
    const std::string text = "v2;start;2026-12-31;09:05:07;+03:00;4;КАБИНЕТ-12;Щукина;";
    ASSERT_EQ(start.substr(0, text.size()), text);
    const std::string bytes = m_temp.read(attemptLogFile);
    // The header is 19 characters and CR LF, so the first start begins at byte 21. The header
    // still says 1 although the lines below it are version 2.
    EXPECT_EQ(bytes.substr(0, 21), "trigtest attempts;1\r\n");
    const std::string onDisk =
        "v2;start;2026-12-31;09:05:07;+03:00;4;\xCA\xC0\xC1\xC8\xCD\xC5\xD2-12;\xD9\xF3\xEA\xE8\xED\xE0;";
    EXPECT_EQ(bytes.substr(21, onDisk.size()), onDisk);
    EXPECT_EQ(m_temp.lines(attemptLogFile).size(), 3U);
    // Both starts share student, time and computer and differ in the variant alone, yet both are
    // listed, in the order of the log.
    EXPECT_EQ(readUnfinishedAttempts(m_temp.store()),
              (std::vector<AttemptStart>{{"Щукина", lessonStamp.time, lessonStamp.computer, 4},
                                         {"Щукина", lessonStamp.time, lessonStamp.computer, 123456}}));
    // Nothing was finished: the results know nothing of the starts.
    EXPECT_TRUE(details().empty());
    EXPECT_EQ(m_leftOut, 0U);
}

// A generated variant's finish is graded by its identity's key and kept under that identity, in
// a version-2 line; the fixed variants' finishes beside it stay version-1 lines.
TEST_F(AttemptLogTest, AGeneratedFinishIsGradedAndKeptByItsIdentity) {
    m_temp.logIn("ann");
    const std::string right = rightTicks(123456);
    ASSERT_TRUE(finish(123456, sheetOf(right)).graded);
    // The same ticks serve for variant 2 merely to get a fixed variant's line next to the
    // generated one; its grade does not matter here.
    ASSERT_TRUE(finish(2, sheetOf(right)).graded);
    const std::vector<std::string> lines = m_temp.lines(attemptLogFile);
    ASSERT_EQ(lines.size(), 3U);
    const std::string generated = "v2;finish;1;2026-12-31;09:05:07;+03:00;123456;" + right + ";1111111;8;5;";
    EXPECT_EQ(lines[1].substr(0, generated.size()), generated);
    EXPECT_EQ(attemptLineVersionOf(lines[2]), 1);
    const auto read = details();
    ASSERT_EQ(read.size(), 2U);
    ASSERT_TRUE(read[0]);
    EXPECT_EQ(read[0]->variant, 123456);
    EXPECT_EQ(read[0]->score, highestScore);
    EXPECT_EQ(*read[0], attemptRecordFor(1, "ann", 123456, sheetOf(right), lessonStamp));
    ASSERT_TRUE(read[1]);
    EXPECT_EQ(read[1]->variant, 2);
}

}  // namespace
}  // namespace trigtest
