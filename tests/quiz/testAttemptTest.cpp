/*
 * Runs the end of a test attempt against a temporary store and checks the returned notice and
 * flags together with the files left behind. A finish compares the student kept in memory with the
 * one named in fam.erm, grades the sheet by the variant's key, appends a login and a grade to the
 * results log and replaces the counter last. The tests therefore log in before they finish, and
 * take a snapshot before the call where nothing may change. The log decides what is recorded, and
 * the counter follows from it. The fault tests use the store's hook to break single operations and
 * check that a result is neither lost nor doubled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "accounts/logIn.h"
#include "quiz/listGrades.h"
#include "quiz/testAttempt.h"
#include "store/StoreError.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"

namespace trigtest {
namespace {

using test::TempStore;
using Results = std::vector<std::pair<std::string, std::string>>;

// The test compares the whole notice with this one, so each character counts, the double spaces
// included.
const Notice secondFinishNotice{
    "Нажимать повторно кнопку ЗАКОНЧИТЬ  ТЕСТ  нельзя, так  как  оценка за этот вариант уже выстовленна",
    "ВНИМАНИЕ"};

// Questions start at 2, so seven are ticked here. An empty sheet already scores 1, which makes a
// fully right sheet 1 + 7 = 8.
AnswerSheet rightSheet(int variantNumber) {
    const AnswerKey key = keyFor(variantNumber);
    AnswerSheet sheet;
    for (int question = 2; question <= 8; ++question) {
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    }
    return sheet;
}

// The counter is written with a blank on both sides, as in " 3 ". stoll skips the first blank and
// stops at the second. It throws when the line has no number, and at(0) throws when there is no
// line.
long long counterOf(const TempStore& temp) { return std::stoll(temp.lines(files::resultCounter).at(0)); }

struct GradeCase {
    int score;
    std::string grade;
};

// GoogleTest finds PrintTo by the argument's type and uses it in failure messages; without it a
// struct like this is shown as raw bytes.
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.score << " -> " << c.grade; }

class GradeTableTest : public ::testing::TestWithParam<GradeCase> {};

TEST_P(GradeTableTest, TurnsScoreIntoGrade) { EXPECT_EQ(gradeForScore(GetParam().score), GetParam().grade); }

// Every score from 1 to 8 is listed, so both sides of each step are covered: 3 to 4, 5 to 6 and 7
// to 8.
INSTANTIATE_TEST_SUITE_P(Scores, GradeTableTest,
                         ::testing::Values(GradeCase{1, "2"}, GradeCase{2, "2"}, GradeCase{3, "2"},
                                           GradeCase{4, "3"}, GradeCase{5, "3"}, GradeCase{6, "4"},
                                           GradeCase{7, "4"}, GradeCase{8, "5"}));

// GoogleTest builds a new fixture object for each test, so each one starts with its own store and
// the student "ann".
class FinishTest : public ::testing::Test {
protected:
    // A login of this session: the student kept in memory and fam.erm naming them.
    void logIn(const std::string& login) {
        // Both places must name the same student, or finishTest refuses to grade.
        m_student = login;
        m_temp.logIn(login);
    }
    // The graded flag tells finishTest whether this attempt already has its grade. It defaults to
    // false, a first finish.
    FinishOutcome finish(int variant, const AnswerSheet& sheet, bool graded = false) {
        return finishTest(m_temp.store(), variant, graded, sheet, m_student);
    }

    TempStore m_temp;
    std::string m_student = "ann";
};

TEST_F(FinishTest, NothingTickedGivesTwoAndListsEveryQuestion) {
    logIn("ann");
    const FinishOutcome outcome = finish(1, AnswerSheet{});
    // No tick is right, yet the score is 1 and so the grade is 2. Each of the seven wrong
    // questions is listed with a comma after it, the last one too.
    EXPECT_EQ(outcome.notice.text,
              "Вы  сделали  правильно 1, ваша  оценка - 2, Вы  допустили ошибку в задании: 2,3,4,5,6,7,8,  "
              "теперь можете закрыть окно прохождения тестирования и посмотреть историю своих оценок или "
              "пройти тест ещё раз.");
    EXPECT_EQ(outcome.notice.title, "Конец  тестирования");
    EXPECT_EQ(outcome.notice.buttons, Notice::Buttons::OkCancel);
    EXPECT_EQ(outcome.notice.icon, Notice::Icon::Warning);
    EXPECT_TRUE(outcome.graded);
    EXPECT_FALSE(outcome.endProgram);
}

TEST_F(FinishTest, AllRightGivesFiveWithNoErrors) {
    logIn("ann");
    const FinishOutcome outcome = finish(1, rightSheet(1));
    // With no wrong question the phrase about mistakes stays in the text and its list is empty,
    // which leaves three blanks after the colon.
    EXPECT_EQ(
        outcome.notice.text,
        "Вы  сделали  правильно 8, ваша  оценка - 5, Вы  допустили ошибку в задании:   теперь можете закрыть "
        "окно прохождения тестирования и посмотреть историю своих оценок или пройти тест ещё раз.");
    EXPECT_TRUE(outcome.graded);
}

TEST_F(FinishTest, FirstFinishCreatesCounterAndLog) {
    logIn("ann");
    finish(1, rightSheet(1));
    EXPECT_EQ(m_temp.read(files::resultCounter), " 1 \r\n");
    EXPECT_EQ(m_temp.read(files::results), "ann\r\n5\r\n");
    // The list of names is compared as a whole, so a temporary file left over from writing the
    // counter or the log would fail the test.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : m_temp.snapshot()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{files::currentUser, files::results, files::resultCounter,
                                               attemptLogFile}));
}

TEST_F(FinishTest, LaterFinishAppendsBehindEarlierResults) {
    m_temp.record({{"ann", "4"}, {"bob", "3"}});
    logIn("bob");
    finish(2, AnswerSheet{});
    // Two earlier results and this one make 3, and the log then has 3 × 2 = 6 lines.
    EXPECT_EQ(m_temp.read(files::resultCounter), " 3 \r\n");
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"ann", "4", "bob", "3", "bob", "2"}));
}

TEST_F(FinishTest, DropsUncountedLinesBeforeAppending) {
    m_temp.record({{"ann", "4"}});
    // Overwrites the log but leaves the counter at 1. The third line is a login without a grade,
    // as if a finish had been cut short between the two.
    m_temp.write(files::results, "ann\r\n4\r\nbob\r\n");
    logIn("carl");
    finish(1, AnswerSheet{});
    // Bob's unpaired line is gone, so ann's pair and carl's make 2. Had it stayed, carl's login
    // would have been read as bob's grade.
    EXPECT_EQ(counterOf(m_temp), 2);
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"ann", "4", "carl", "2"}));
}

struct FieldCase {
    int variant;  // the variant the attempt drew
    int sheetOf;  // the variant whose right answers are ticked
    std::string grade;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << "variant " << c.variant << ", answers of variant " << c.sheetOf;
}

// Takes the store and login helpers from FinishTest and adds the parameter, which a plain TEST_F
// cannot have.
class VariantFieldTest : public FinishTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(VariantFieldTest, GradesWithTheKeyOfTheDrawnVariant) {
    logIn("ann");
    // The sheet may belong to another variant than the one graded. Variant 1's answers on variant
    // 3 must give "2", so at most 3 points, which shows that the key follows the drawn variant.
    finish(GetParam().variant, rightSheet(GetParam().sheetOf));
    EXPECT_EQ(m_temp.lines(files::results).back(), GetParam().grade) << "variant " << GetParam().variant;
}

// A number outside 1 to 5 is graded with the key of variant 1.
INSTANTIATE_TEST_SUITE_P(Variants, VariantFieldTest,
                         ::testing::Values(FieldCase{1, 1, "5"}, FieldCase{7, 1, "5"}, FieldCase{0, 1, "5"},
                                           FieldCase{3, 3, "5"}, FieldCase{3, 1, "2"}, FieldCase{7, 3, "2"},
                                           FieldCase{5, 5, "5"}));

TEST_F(FinishTest, AnotherStudentLoggedInSinceTheStartRecordsNothing) {
    m_temp.record({{"ann", "4"}});
    // Changes only the file. The attempt below is still passed as ann's, as if bob had logged in
    // at the same seat while she was working.
    m_temp.logIn("bob");
    // Taken after bob's login, so that the login's own write does not count as a change.
    const auto before = m_temp.snapshot();

    const FinishOutcome outcome = finishTest(m_temp.store(), 1, false, rightSheet(1), std::string("ann"));
    EXPECT_FALSE(outcome.graded);
    EXPECT_FALSE(outcome.endProgram);
    EXPECT_NE(outcome.notice.text.find("«ann»"), std::string::npos) << outcome.notice.text;
    EXPECT_NE(outcome.notice.text.find("«bob»"), std::string::npos) << outcome.notice.text;
    EXPECT_EQ(m_temp.snapshot(), before);

    // Back under her own login, the same attempt is graded for her.
    logIn("ann");
    // The refused finish gave no grade, so the attempt comes back with graded still false.
    EXPECT_TRUE(finishTest(m_temp.store(), 1, false, rightSheet(1), std::string("ann")).graded);
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"ann", "4", "ann", "5"}));
}

// What a student may do to the seat's fam.erm between the login and the finish.
struct SeatEdit {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: the file is deleted
    bool namesSomeone;                 // the notice then says whom the file names
};

void PrintTo(const SeatEdit& e, std::ostream* os) { *os << e.name; }

class SeatFileChangedTest : public ::testing::TestWithParam<SeatEdit> {
protected:
    void SetUp() override {
        // The test goes through the real login, so both students need accounts. Bob is registered
        // and has a grade, so a finish or history that trusted the file would find a valid student
        // there.
        test::storeAccounts(m_temp.store(), {{"ann", "pa"}, {"bob", "pb"}});
        m_temp.record({{"bob", "3"}});
    }

    TempStore m_temp;
};

// The login the student gave is the one graded, whatever the file says later: the finish and
// the history refuse and say to log in again, and nothing is recorded under anyone.
TEST_P(SeatFileChangedTest, FinishAndHistoryRefuseAndRecordNothing) {
    // The student in this outcome is what the program keeps in memory, and later calls pass it on
    // however the file has changed. The minimal hash cost keeps the password check quick.
    const LoginOutcome login = logIn(m_temp.store(), "ann", "pa", HashCost::minimal());
    // Stops the test here on failure, because every later step relies on a completed login.
    ASSERT_TRUE(login.openMenu);
    EXPECT_EQ(login.student, "ann");
    // An empty string and nullopt are different cases: the first leaves a file with no bytes, the
    // second leaves no file.
    if (GetParam().bytes) {
        m_temp.write(files::currentUser, *GetParam().bytes);
    } else {
        std::filesystem::remove(m_temp.directory() / files::currentUser);
    }
    const auto before = m_temp.snapshot();

    const FinishOutcome finished = finishTest(m_temp.store(), 1, false, rightSheet(1), login.student);
    EXPECT_FALSE(finished.graded);
    EXPECT_FALSE(finished.endProgram);
    EXPECT_EQ(finished.notice.title, "Оценка не выставлена");
    EXPECT_NE(finished.notice.text.find("Войдите в программу ещё раз"), std::string::npos)
        << finished.notice.text;
    const HistoryOutcome history = listGrades(m_temp.store(), login.student);
    // The heading alone is left, so neither ann's grades nor those of the student now in the file
    // are shown.
    EXPECT_EQ(history.lines, StatusLines{"Полученные Вами оценки: "});
    EXPECT_EQ(history.notice.title, "История  оценок");
    EXPECT_NE(history.notice.text.find("Войдите в программу ещё раз"), std::string::npos)
        << history.notice.text;
    // An emptied or deleted file names nobody, so for those rows only the request to log in again
    // is checked.
    if (GetParam().namesSomeone) {
        EXPECT_NE(finished.notice.text.find("«ann»"), std::string::npos) << finished.notice.text;
        EXPECT_NE(history.notice.text.find("«ann»"), std::string::npos) << history.notice.text;
    }
    EXPECT_EQ(m_temp.snapshot(), before);

    // Logged in again, the same attempt is hers.
    ASSERT_TRUE(logIn(m_temp.store(), "ann", "pa", HashCost::minimal()).openMenu);
    // Uses the name from the first login, since the attempt began under it. The new login only
    // puts fam.erm right again.
    EXPECT_TRUE(finishTest(m_temp.store(), 1, false, rightSheet(1), login.student).graded);
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"bob", "3", "ann", "5"}));
    // Bob's 3 is in the same log but not in her history, which lists the grades recorded under her
    // login.
    EXPECT_EQ(listGrades(m_temp.store(), login.student).lines,
              (StatusLines{"Полученные Вами оценки: ", "5"}));
}

// The "Ann" row shows that logins are compared with their letter case: it is not the student
// "ann", and the finish is refused as for any other name.
INSTANTIATE_TEST_SUITE_P(Edits, SeatFileChangedTest,
                         ::testing::Values(SeatEdit{"AnotherStudent", "bob\r\n", true},
                                           SeatEdit{"OtherLetterCase", "Ann\r\n", true},
                                           SeatEdit{"Unregistered", "nobody\r\n", true},
                                           SeatEdit{"Emptied", "", false},
                                           SeatEdit{"Deleted", std::nullopt, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FinishTest, SecondFinishWarnsAndEndsWithoutTouchingAnyFile) {
    m_temp.record({{"ann", "4"}});
    logIn("ann");
    const auto before = m_temp.snapshot();
    int operations = 0;
    // The hook is called for each store operation. This one counts and never throws, so the finish
    // runs undisturbed.
    m_temp.store().setFaultHook([&](RecordStore::Operation, std::string_view) { ++operations; });

    const FinishOutcome outcome = finish(1, rightSheet(1), true);
    EXPECT_EQ(outcome.notice, secondFinishNotice);
    EXPECT_TRUE(outcome.endProgram);
    EXPECT_TRUE(outcome.graded);
    // No operation at all means that the graded flag is tested before the store is touched, even
    // for reading fam.erm.
    EXPECT_EQ(operations, 0);
    EXPECT_EQ(m_temp.snapshot(), before);
}

// Once the pair is in the log the attempt is graded, whatever fails after it: a finish reported
// as failed there would let the student press again and be recorded twice.
TEST_F(FinishTest, AnyFailureAfterTheResultIsRecordedStillGradesIt) {
    logIn("ann");
    // Breaks the replacement of the counter, which comes after the append to the log. bad_alloc is
    // not a StoreError, so handling the store's own errors would not be enough to pass.
    m_temp.store().setFaultHook([](RecordStore::Operation op, std::string_view file) {
        if (op == RecordStore::Operation::ReplaceFile && file == files::resultCounter) throw std::bad_alloc();
    });
    const FinishOutcome outcome = finish(1, rightSheet(1));
    EXPECT_TRUE(outcome.graded);
    // An empty function takes the hook away again.
    m_temp.store().setFaultHook({});
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"ann", "5"}));
}

class NoStudentTest : public FinishTest, public ::testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(NoStudentTest, RecordsNothingAndKeepsTheMarker) {
    m_temp.record({{"ann", "4"}});
    // For nullopt nothing is written, so fam.erm does not exist in that row.
    if (GetParam()) m_temp.write(files::currentUser, *GetParam());
    const auto before = m_temp.snapshot();

    // The student in memory is the fixture's default "ann", so the refusal comes from the file's
    // missing name alone.
    const FinishOutcome outcome = finish(1, rightSheet(1));
    EXPECT_NE(outcome.notice.text.find("fam.erm"), std::string::npos) << outcome.notice.text;
    EXPECT_FALSE(outcome.graded);
    EXPECT_FALSE(outcome.endProgram);
    EXPECT_EQ(m_temp.snapshot(), before);
}

// No file, an empty file, an empty line and a line of blanks all count as naming nobody.
INSTANTIATE_TEST_SUITE_P(CurrentUserFiles, NoStudentTest,
                         ::testing::Values(std::nullopt, std::string(""), std::string("\r\n"),
                                           std::string("  \r\n")));

struct CounterCase {
    const char* name;
    std::optional<std::string> counter;  // kol.erm's bytes; nullopt: no file
    std::string log;                     // itog.erm's bytes
    std::vector<std::string> logAfter;   // after carl finishes with grade "5"
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class CounterRepairTest : public FinishTest, public ::testing::WithParamInterface<CounterCase> {};

// The log is the truth: a damaged or wrong counter is rewritten from the complete pairs, and
// only a single unpaired last line (an interrupted finish) is dropped.
TEST_P(CounterRepairTest, RewritesTheCounterFromTheLogAndDropsNoResult) {
    const CounterCase& c = GetParam();
    // The log is written in every row, even when it is empty; the counter only when the row gives
    // its bytes.
    if (c.counter) m_temp.write(files::resultCounter, *c.counter);
    m_temp.write(files::results, c.log);
    logIn("carl");

    const FinishOutcome outcome = finish(1, rightSheet(1));
    EXPECT_TRUE(outcome.graded) << outcome.notice.text;
    EXPECT_EQ(m_temp.lines(files::results), c.logAfter);
    // Two lines make one result, so six lines after carl's finish must give " 3 ".
    EXPECT_EQ(m_temp.read(files::resultCounter), " " + std::to_string(c.logAfter.size() / 2) + " \r\n");
}

const std::string twoResults = "ann\r\n4\r\nbob\r\n3\r\n";
const std::vector<std::string> twoResultsAndCarl{"ann", "4", "bob", "3", "carl", "5"};

// Lower and Higher say 1 and 5 against two pairs, and both must end at 3. TwoStrayLinesAreAResult
// has a counter of 2 but three full pairs: the third is kept although it was never counted, and
// carl's makes 4.
INSTANTIATE_TEST_SUITE_P(
    Counters, CounterRepairTest,
    ::testing::Values(CounterCase{"Missing", std::nullopt, twoResults, twoResultsAndCarl},
                      CounterCase{"Empty", "", twoResults, twoResultsAndCarl},
                      CounterCase{"Letters", "abc\r\n", twoResults, twoResultsAndCarl},
                      CounterCase{"Lower", " 1 \r\n", twoResults, twoResultsAndCarl},
                      CounterCase{"Higher", " 5 \r\n", twoResults, twoResultsAndCarl},
                      CounterCase{"OneStrayLine", " 2 \r\n", twoResults + "ann\r\n", twoResultsAndCarl},
                      CounterCase{"TwoStrayLinesAreAResult",
                                  " 2 \r\n",
                                  twoResults + "ann\r\n5\r\n",
                                  {"ann", "4", "bob", "3", "ann", "5", "carl", "5"}},
                      CounterCase{"CounterWithoutLog", " 2 \r\n", "", {"carl", "5"}}),
    [](const auto& row) { return std::string(row.param.name); });

enum class FaultMode {
    Once,        // one operation fails, later ones work (a passing glitch)
    FromThenOn,  // that operation and every later one fail (the disk went away)
};

struct FaultCase {
    const char* name;
    Results results;
    FaultMode mode;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Needs no fixture store, since the test makes a new one for each operation it breaks.
class FinishFaultTest : public ::testing::TestWithParam<FaultCase> {};

using ReportDetails = std::vector<std::optional<AttemptRecord>>;

// The details the attempt log holds for each result of the log.
ReportDetails detailsOf(TempStore& temp) {
    // Holds the shared lock until the return value is computed, so the results and their details
    // are read from the same state of the store.
    const StoreLock lock = temp.store().lockShared();
    return readAttemptDetails(temp.store(), readResults(temp.store())).byResult;
}

// Fails the k-th store operation of a finish, for every k the finish performs; the counter
// and log must still agree as readers see them, and a retry must record the result once.
TEST_P(FinishFaultTest, FailureAtAnyOperationLeavesTheStoreConsistent) {
    const Results& results = GetParam().results;
    // The number of results before the finish, which the counter must show until a new result is
    // recorded.
    const auto counted = static_cast<long long>(results.size());
    std::vector<std::string> logBefore;
    for (const auto& [login, grade] : results) logBefore.insert(logBefore.end(), {login, grade});
    std::vector<std::string> logAfter = logBefore;
    logAfter.insert(logAfter.end(), {"ann", "4"});
    // One error object is both thrown by the hook and used to build the expected notice, so the
    // two cannot differ.
    const StoreError fault(StoreError::Kind::Write, "itog.erm", "injected");
    AnswerSheet sheet = rightSheet(2);
    // A second tick beside the keyed one makes question 4 wrong. The score is 8 - 1 = 7 and the
    // grade "4", the one put into logAfter above.
    sheet.setTicked(AnswerSheet::checkNoFor(4, 3), true);

    // Has no upper bound, because the number of operations is known only by running a finish. The
    // loop ends in the round where k lies past the last operation. Each round uses a new store, so
    // no damage carries over.
    for (int k = 0;; ++k) {
        SCOPED_TRACE("failing operation " + std::to_string(k));
        TempStore temp;
        if (!results.empty()) temp.record(results);
        temp.logIn("ann");
        // Read before the hook is set, so its operations are not counted among those of the
        // finish.
        const StatusLines historyBefore = listGrades(temp.store(), "ann").lines;

        std::vector<RecordStore::Operation> operations;
        std::vector<std::string> operationFiles;
        // Notes each operation before it may throw, so the failing one is at index k in both lists
        // and the checks below can choose by its kind and file.
        temp.store().setFaultHook([&](RecordStore::Operation op, std::string_view file) {
            const int index = static_cast<int>(operations.size());
            operations.push_back(op);
            operationFiles.emplace_back(file);
            if (index == k || (GetParam().mode == FaultMode::FromThenOn && index > k)) throw fault;
        });
        const FinishOutcome failed = finishTest(temp.store(), 2, false, sheet, "ann");

        using Op = RecordStore::Operation;
        // The indexes run from 0 to size - 1, so with k equal to the size nothing was thrown. A
        // finish of five operations would end the loop at k = 5.
        if (static_cast<int>(operations.size()) <= k) {
            // Nothing failed: every operation has had its turn. The pair goes in one append.
            EXPECT_TRUE(failed.graded);
            std::size_t resultAppends = 0;
            for (std::size_t i = 0; i < operations.size(); ++i) {
                if (operations[i] == Op::AppendValue && operationFiles[i] == files::results) ++resultAppends;
            }
            // A login and a grade written by two appends could be separated by a failure between
            // them; one append for both avoids that.
            EXPECT_EQ(resultAppends, 1U);
            EXPECT_EQ(operations.back(), Op::ReplaceFile);
            break;
        }
        if (operationFiles.at(static_cast<std::size_t>(k)) == attemptLogFile) {
            // The result stands without its details; the next finish gets its own.
            EXPECT_TRUE(failed.graded);
            EXPECT_EQ(temp.lines(files::results), logAfter);
            temp.store().setFaultHook({});
            const ReportDetails details = detailsOf(temp);
            // Stops before back() is called on a list that might be empty.
            ASSERT_EQ(details.size(), logAfter.size() / 2);
            EXPECT_FALSE(details.back().has_value());
            // Finishes again as a new attempt, which adds a second result behind the one without
            // details.
            EXPECT_TRUE(finishTest(temp.store(), 2, false, sheet, "ann").graded);
            const ReportDetails later = detailsOf(temp);
            ASSERT_EQ(later.size(), details.size() + 1);
            // The gap stays with the result that lost its details. The new details must not move
            // up and fill it.
            EXPECT_FALSE(later[later.size() - 2].has_value());
            ASSERT_TRUE(later.back().has_value());
            // The record holds the number of its result in the log, counted from 1. In the store
            // that began empty the second finish has number 2.
            EXPECT_EQ(later.back()->result, later.size());
            continue;
        }
        if (operations.at(static_cast<std::size_t>(k)) == Op::ReplaceFile) {
            // The pair is in the log, so the result is recorded; only the counter lags, and the
            // next finish writes it from the log.
            EXPECT_TRUE(failed.graded);
            EXPECT_EQ(temp.lines(files::results), logAfter);
            temp.store().setFaultHook({});
            StatusLines history = historyBefore;
            history.push_back("4");
            EXPECT_EQ(listGrades(temp.store(), "ann").lines, history);
            EXPECT_TRUE(finishTest(temp.store(), 2, false, sheet, "ann").graded);
            // The lagging result and the new one are both counted: a store that began with two
            // results ends at 4.
            EXPECT_EQ(counterOf(temp), counted + 2);
            continue;
        }

        // The remaining operations fail before the pair is safely in the log, so the finish
        // reports the failure and the student may press again.
        EXPECT_EQ(failed.notice, storeFailureNotice(fault));
        EXPECT_FALSE(failed.graded);
        EXPECT_FALSE(failed.endProgram);
        // In a store that began empty there is no counter until a finish has succeeded.
        if (temp.store().exists(files::resultCounter)) {
            EXPECT_EQ(counterOf(temp), counted);
        }
        std::vector<std::string> log = temp.lines(files::results);
        // After a single glitch later operations work, so the log must be back exactly as it was.
        // With the disk gone an attempt to undo the append fails too, so up to the two lines of
        // the pair may remain.
        if (GetParam().mode == FaultMode::Once) {
            EXPECT_EQ(log, logBefore);
        } else {
            ASSERT_GE(log.size(), logBefore.size());
            EXPECT_LE(log.size(), logBefore.size() + 2);
            // Cuts off what the failed append may have left, so that the earlier lines alone are
            // compared.
            log.resize(logBefore.size());
            EXPECT_EQ(log, logBefore);
        }
        temp.store().setFaultHook({});
        // Lines left by the failed append must not show up as a grade in the history.
        EXPECT_EQ(listGrades(temp.store(), "ann").lines, historyBefore);

        // The retry must leave one new pair and no remains of the first try, whichever operation
        // had failed.
        const FinishOutcome retried = finishTest(temp.store(), 2, false, sheet, "ann");
        EXPECT_TRUE(retried.graded);
        EXPECT_EQ(counterOf(temp), counted + 1);
        EXPECT_EQ(temp.lines(files::results), logAfter);
    }
}

// Both modes run on an empty store, which has no counter or log yet, and on a filled one, where
// ann's earlier 3 makes her history more than a heading.
INSTANTIATE_TEST_SUITE_P(
    Stores, FinishFaultTest,
    ::testing::Values(FaultCase{"EmptyOnce", {}, FaultMode::Once},
                      FaultCase{"EmptyFromThenOn", {}, FaultMode::FromThenOn},
                      FaultCase{"TwoResultsOnce", {{"ann", "3"}, {"bob", "5"}}, FaultMode::Once},
                      FaultCase{"TwoResultsFromThenOn", {{"ann", "3"}, {"bob", "5"}}, FaultMode::FromThenOn}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace trigtest
