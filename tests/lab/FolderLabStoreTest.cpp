/*
 * Drives a FolderLabStore over files in a temporary folder and then reads the same folder back the
 * way a teacher's program would. The random draw, the hash cost and, for attempts, the clock are
 * passed in, so expected log lines can be built beforehand and compared exactly. An attempt goes
 * from startAttempt, which appends a start line to the log, to finishAttempt, which records the
 * result and appends a finish line; readUnfinishedAttempts and FolderResultsStore then pair the
 * two. Refused calls are checked by comparing a snapshot of the folder taken just before the call
 * with one taken after it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/registerAccount.h"
#include "lab/FolderLabStore.h"
#include "lab/FolderResultsStore.h"
#include "quiz/generatedVariant.h"
#include "report/exportReport.h"
#include "store/StoreError.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"

namespace trigtest {
namespace {

// A call that hashes before it writes, as a window makes it; whether it was let through.
struct HashingCall {
    // Becomes the suffix of the test's name, so it has to be unique in the suite and hold just
    // letters, digits and underscores.
    const char* name;
    // Returns true when the operation went through as its window would see it. Any refusal gives
    // false, whatever its cause, so the test has to show separately that StillWanted was the
    // cause.
    std::function<bool(FolderLabStore&, const StillWanted&)> call;
};

// Starts from two accounts that differ in how the password is kept, since a login in the clear has
// one more thing to write than a hashed one.
class UnwantedCallTest : public ::testing::TestWithParam<HashingCall> {
protected:
    void SetUp() override {
        // The false leaves bob's password in the clear, so his login has an entry to strengthen;
        // ann's is hashed already.
        test::storeAccounts(m_temp.store(), {{"ann", "secret"}, {"bob", "bobpass", false}});
    }

    // Declared before m_lab, whose initializer calls m_temp.store(): members are built in
    // declaration order and destroyed in reverse.
    test::TempStore m_temp;
    FolderLabStore m_lab{m_temp.store(), [] { return 0.0f; }, HashCost::minimal()};
};

// The window went while the password was being hashed: nothing is written, not even the
// stronger entry a login in the clear would get. Asked again by a window that waits, the
// same call writes as it always has.
TEST_P(UnwantedCallTest, WritesNothingOnceNobodyWaits) {
    // Taken after SetUp has written the accounts, so a difference can come from the tested call
    // alone.
    const auto before = m_temp.snapshot();
    int asked = 0;
    EXPECT_FALSE(GetParam().call(m_lab, [&asked] {
        ++asked;
        return false;
    }));
    // A count of 0 would mean that the call was refused for another reason and that the false
    // above says nothing about StillWanted.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_temp.snapshot(), before);

    // The same arguments must now succeed, which also proves that the refused call left nothing
    // behind: had it registered "ivan", the login would be taken by now.
    EXPECT_TRUE(GetParam().call(m_lab, [] { return true; }));
    // Holds for ann too, although her entry needs no strengthening: a login also records who the
    // current user is.
    EXPECT_NE(m_temp.snapshot(), before);
}

// Compares the student in the outcome with the login asked for, so a menu opened for somebody else
// counts as a failure, not just a menu that stays closed.
bool loggedIn(FolderLabStore& lab, const std::string& login, const std::string& password,
              const StillWanted& stillWanted) {
    const LoginOutcome outcome = lab.logIn(login, password, stillWanted);
    return outcome.openMenu && outcome.accountFound && outcome.student == login;
}

INSTANTIATE_TEST_SUITE_P(
    HashingCalls, UnwantedCallTest,
    ::testing::Values(HashingCall{"loginWithHashedEntry",
                                  [](FolderLabStore& lab, const StillWanted& w) {
                                      return loggedIn(lab, "ann", "secret", w);
                                  }},
                      HashingCall{"loginWithEntryInTheClear",
                                  [](FolderLabStore& lab, const StillWanted& w) {
                                      return loggedIn(lab, "bob", "bobpass", w);
                                  }},
                      HashingCall{"registration",
                                  [](FolderLabStore& lab, const StillWanted& w) {
                                      // A form that passes its check, with a login that SetUp did
                                      // not create, so StillWanted is the one thing left that can
                                      // stop the registration.
                                      const RegistrationForm form{"Иванов", "Иван", "ivan", "pw"};
                                      const RegistrationOutcome outcome =
                                          lab.registerStudent(form, checkRegistrationForm(form), w);
                                      return outcome.endProgram;  // after the notice that it is done
                                  }}),
    [](const ::testing::TestParamInfo<HashingCall>& param) { return std::string(param.param.name); });

// The last number is the offset from UTC in minutes: 180 is written to the log as +03:00. The
// one-digit hour, minute and second show that the log pads them, as in 09:05:07.
const AttemptStamp lessonStamp{{2026, 12, 31, 9, 5, 7, 180}, "pc-7"};

// Builds the sheet from the variant's own answer key, so it works for fixed variants and generated
// identities alike. Questions before firstBoxedQuestion are left untouched, and the sheet still
// reaches highestScore.
AnswerSheet rightSheet(int variant) {
    const AnswerKey key = keyFor(variant);
    AnswerSheet sheet;
    for (int question = firstBoxedQuestion; question <= questionCount; ++question)
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    return sheet;
}

// The uniform value that draws variant 3.
constexpr float third = 0.5f;

// Gives the attempt tests a seat whose draw and clock are constant. Derived fixtures inherit the
// login of ann, the student whom these tests pass to startAttempt and finishAttempt.
class FolderAttemptTest : public ::testing::Test {
protected:
    void SetUp() override { m_temp.logIn("ann"); }

    // The start record the log should hold for ann. Time and computer come from the stamp that
    // m_lab's clock returns, so just the variant differs between expectations.
    AttemptStart startAt(int variant) const {
        return {"ann", lessonStamp.time, lessonStamp.computer, variant};
    }

    test::TempStore m_temp;
    // The constant clock gives starts and finishes the same stamp. Two starts of one variant are
    // therefore equal in every field, and a test that counts them shows that equal starts are not
    // merged.
    FolderLabStore m_lab{m_temp.store(), [] { return third; }, HashCost::minimal(),
                         [] { return lessonStamp; }};
};

// The start is in the log before the variant is shown, and the finish ends it.
TEST_F(FolderAttemptTest, RecordsTheStartOfAFixedVariantAndItsFinishEndsIt) {
    // The log does not exist yet, so this first start has to create it, header included, as the
    // comparison of lines below shows.
    const StartedAttempt attempt = m_lab.startAttempt("ann");
    ASSERT_TRUE(attempt.drawn);
    EXPECT_FALSE(attempt.notice);
    EXPECT_EQ(attempt.drawn->number, 3);
    EXPECT_EQ(m_temp.lines(attemptLogFile),
              (std::vector<std::string>{attemptLogHeader(), attemptStartLine(startAt(3))}));
    EXPECT_EQ(readUnfinishedAttempts(m_temp.store()), std::vector<AttemptStart>{startAt(3)});

    // Takes the StartedAttempt back, so the finish is recorded for the variant that was drawn and
    // not for a new draw.
    const FinishOutcome finished = m_lab.finishAttempt(attempt, false, rightSheet(3), "ann");
    ASSERT_TRUE(finished.graded) << finished.notice.text;
    // A fixed variant's finish is the version-1 line older copies read.
    const std::vector<std::string> log = m_temp.lines(attemptLogFile);
    // Fatal, because log[2] is read next. Three lines mean header, start and finish: the start
    // line stays in the log when the attempt ends.
    ASSERT_EQ(log.size(), 3U);
    // The leading 1 is the number of the result this finish belongs to, counted from 1; it is the
    // first result in a new store.
    EXPECT_EQ(log[2], attemptLine(attemptRecordFor(1, "ann", 3, rightSheet(3), lessonStamp)));
    EXPECT_EQ(attemptLineVersionOf(log[2]), 1);
    // The start is still in the log, so an empty list means that the reader matched it with its
    // finish.
    EXPECT_TRUE(readUnfinishedAttempts(m_temp.store()).empty());
}

TEST_F(FolderAttemptTest, AGeneratedVariantIsDrawnRecordedAndGradedByItsIdentity) {
    std::uint32_t asked = 0;
    // The draw works as an offset into the generated identities: 23456 gives variant 123456, and a
    // draw of 0 gives firstGeneratedIdentity in a later test. The lambda holds a reference to the
    // local variable asked, so m_lab may call it no later than the end of this test body.
    m_lab.setVariantSource(VariantSource::Generated, [&asked](std::uint32_t n) {
        asked = n;
        return 23456U;
    });
    const StartedAttempt attempt = m_lab.startAttempt("ann");
    ASSERT_TRUE(attempt.drawn) << (attempt.notice ? attempt.notice->text : "");
    EXPECT_EQ(asked, static_cast<std::uint32_t>(generatedIdentityCount));
    EXPECT_EQ(attempt.drawn->number, 123456);
    // Generating the variant again from its number gives the same texts, so the number in the log
    // is enough to find out later what the student saw.
    EXPECT_EQ(attempt.drawn->texts.texts, generatedVariant(123456).texts().texts);
    EXPECT_EQ(readUnfinishedAttempts(m_temp.store()), std::vector<AttemptStart>{startAt(123456)});

    const FinishOutcome finished = m_lab.finishAttempt(attempt, false, rightSheet(123456), "ann");
    ASSERT_TRUE(finished.graded) << finished.notice.text;
    // The results file holds a login line and a grade line for each result. The variant is not
    // there, so the log is what tells which one was graded.
    EXPECT_EQ(m_temp.lines(files::results), (std::vector<std::string>{"ann", "5"}));
    const std::vector<std::string> log = m_temp.lines(attemptLogFile);
    ASSERT_EQ(log.size(), 3U);
    // Reading the prefix from the left: version 2, a finish, result number 1, local date and time,
    // the offset of 180 minutes as +03:00, then the identity. The fixed variant's finish in the
    // test above has no such mark and stays version 1.
    EXPECT_TRUE(log[2].starts_with("v2;finish;1;2026-12-31;09:05:07;+03:00;123456;")) << log[2];
    // Held over both reads, so that no writer can add a result between reading the results and
    // reading the log that describes them.
    const StoreLock lock = m_temp.store().lockShared();
    const AttemptDetails details = readAttemptDetails(m_temp.store(), readResults(m_temp.store()));
    ASSERT_EQ(details.byResult.size(), 1U);
    // An entry is empty when no details were found for that result, so it must be checked before
    // it is dereferenced.
    ASSERT_TRUE(details.byResult[0]);
    EXPECT_EQ(details.byResult[0]->variant, 123456);
    EXPECT_EQ(details.byResult[0]->score, highestScore);
    EXPECT_TRUE(readUnfinishedAttempts(m_temp.store()).empty());
}

// One way to keep a start from being recorded, with the words the student should then see.
struct RefusedStartCase {
    const char* name;
    // Puts the store into the state that keeps the start from being recorded; what it returns
    // is kept until the start has been tried.
    std::function<std::shared_ptr<void>(test::TempStore&)> spoil;
    std::string notice;  // what the notice says after "Тест не начат. "
};

// Found by GoogleTest through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const RefusedStartCase& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface and not TestWithParam, because FolderAttemptTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class RefusedStartTest : public FolderAttemptTest, public ::testing::WithParamInterface<RefusedStartCase> {};

// Makes appends to the attempt log fail with the given system error, and lets other operations and
// files through. The null return is enough because the hook lives in the store and needs nothing
// kept alive.
std::shared_ptr<void> failAppendsWith(test::TempStore& temp, StoreError::Kind kind, int errorNumber) {
    // Captures by value, since the hook runs long after this function has returned.
    temp.store().setFaultHook([kind, errorNumber](RecordStore::Operation op, std::string_view file) {
        if (op == RecordStore::Operation::AppendValue && file == attemptLogFile)
            throw StoreError(kind, std::string(file), systemReason(errorNumber));
    });
    return nullptr;
}

// Replaces the whole log, including the attempt the test has just started, by the given bytes.
std::shared_ptr<void> writeLog(test::TempStore& temp, std::string_view bytes) {
    temp.write(attemptLogFile, bytes);
    return nullptr;
}

// Another copy of the program holding the store.
struct OtherCopy {
    // Opens the folder through a RecordStore of its own, as a second program would, and holds the
    // exclusive lock for as long as the object lives.
    explicit OtherCopy(const std::filesystem::path& directory)
        : store(directory), lock(store.lockExclusive()) {}
    // Must stay above lock: the lock is taken from this store, and the reverse order of
    // destruction releases it before the store goes.
    RecordStore store;
    StoreLock lock;
};

// A start that cannot be recorded begins no attempt: the student is told why and the folder is
// left as it was, so that the teacher never misses an attempt that was shown.
TEST_P(RefusedStartTest, BeginsNoAttemptAndSaysWhy) {
    const RefusedStartCase& c = GetParam();
    // One attempt already there, so that the log exists.
    ASSERT_TRUE(m_lab.startAttempt("ann").drawn);
    // Has to live until the second start has been tried. In the case of the other copy it owns the
    // lock, and dropping it early would let the start succeed.
    const std::shared_ptr<void> kept = c.spoil(m_temp);
    // Taken after spoil, so a log that was damaged on purpose belongs to the expected state, and a
    // start that repaired or replaced it would be noticed.
    const auto before = m_temp.snapshot();

    const StartedAttempt attempt = m_lab.startAttempt("ann");
    EXPECT_FALSE(attempt.drawn);
    ASSERT_TRUE(attempt.notice);
    EXPECT_EQ(attempt.notice->text.substr(0, std::string("Тест не начат. ").size()), "Тест не начат. ");
    EXPECT_NE(attempt.notice->text.find(c.notice), std::string::npos) << attempt.notice->text;
    EXPECT_EQ(m_temp.snapshot(), before);
}

// The two failing appends expect the system's own reason in the notice; the remaining cases expect
// the words that tell the student what to do or who holds the files.
INSTANTIATE_TEST_SUITE_P(
    Stores, RefusedStartTest,
    ::testing::Values(
        RefusedStartCase{
            "DiskFull",
            [](test::TempStore& temp) { return failAppendsWith(temp, StoreError::Kind::Write, ENOSPC); },
            systemReason(ENOSPC)},
        RefusedStartCase{
            "ReadOnlyFolder",
            [](test::TempStore& temp) { return failAppendsWith(temp, StoreError::Kind::Open, EACCES); },
            systemReason(EACCES)},
        RefusedStartCase{"LogPastItsSizeLimit",
                         [](test::TempStore& temp) -> std::shared_ptr<void> {
                             // Lowers the limit instead of growing the file: a log of N bytes
                             // meets a limit of N - 1 and is too long by a single byte.
                             temp.store().setSizeLimits(temp.read(attemptLogFile).size() - 1,
                                                        RecordStore::defaultLineLimit);
                             return nullptr;
                         },
                         "Проверьте файлы программы"},
        RefusedStartCase{"DamagedLog",
                         [](test::TempStore& temp) { return writeLog(temp, "1;2026-12-31\r\n"); },
                         "уберите этот файл из папки"},
        RefusedStartCase{"LogOfALaterVersion",
                         [](test::TempStore& temp) { return writeLog(temp, "trigtest attempts;2\r\n"); },
                         "обновите программу"},
        RefusedStartCase{"StoreHeldByAnotherCopy",
                         [](test::TempStore& temp) -> std::shared_ptr<void> {
                             // Keeps the test short: the start gives up after 50 ms instead of
                             // waiting out the usual timeout.
                             temp.store().setLockTimeout(std::chrono::milliseconds(50));
                             return std::make_shared<OtherCopy>(temp.directory());
                         },
                         "заняты другой копией программы"}),
    [](const auto& c) { return std::string(c.param.name); });

// The teacher's tables of an older lab's attempts read the same when a newer copy has recorded
// its starts beside them: starts matched by their finishes add nothing to any table.
TEST(FolderResultsTest, StartsBesideVersionOneFinishesLeaveTheTablesAsTheyWere) {
    const std::vector<std::pair<std::string, std::string>> results{{"ann", "5"}, {"bob", "2"}, {"ann", "4"}};
    std::vector<AttemptRecord> finishes;
    // Gives each result a variant and a minute of its own, so that a start can match one finish
    // only: ann has variant 1 at 09:05's hour and minute 0, bob variant 2 at minute 10, ann again
    // variant 3 at minute 20.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int variant = static_cast<int>(i % variantCount) + 1;
        AttemptStamp stamp = lessonStamp;
        stamp.time.minute = static_cast<int>(10 * i);
        finishes.push_back(attemptRecordFor(i + 1, results[i].first, variant, rightSheet(variant), stamp));
    }
    test::TempStore older;
    test::TempStore newer;
    // Both stores get the same accounts and results, so the start lines written below are the one
    // difference between them.
    for (test::TempStore* temp : {&older, &newer}) {
        test::storeAccounts(temp->store(), {{"ann", "a"}, {"bob", "b"}});
        temp->record(results);
    }
    std::string olderLog = attemptLogHeader() + "\r\n";
    std::string newerLog = olderLog;
    for (const AttemptRecord& finish : finishes) {
        olderLog += attemptLine(finish) + "\r\n";
        // Places each start directly before its finish, with the same login, time, computer and
        // variant.
        newerLog += attemptStartLine({finish.login, finish.time, finish.computer, finish.variant}) + "\r\n" +
                    attemptLine(finish) + "\r\n";
    }
    older.write(attemptLogFile, olderLog);
    newer.write(attemptLogFile, newerLog);

    FolderResultsStore olderStore(older.store());
    FolderResultsStore newerStore(newer.store());
    const ResultsRead olderRead = olderStore.readResults();
    const ResultsRead newerRead = newerStore.readResults();
    ASSERT_TRUE(olderRead.snapshot) << olderRead.error;
    ASSERT_TRUE(newerRead.snapshot) << newerRead.error;
    EXPECT_EQ(newerRead.snapshot->detailsLeftOut, 0U);
    // All three starts were used up by their finishes; one left over would be reported to the
    // teacher as an unfinished attempt.
    EXPECT_EQ(newerRead.snapshot->unfinishedCount(), 0U);
    for (const Report report : {Report::Results, Report::Summary, Report::Items}) {
        std::size_t olderRows = 0, newerRows = 0;
        // Passes the row count back through the last argument. The older store's table is the
        // expected value, so the test does not depend on the layout of the columns.
        const std::string olderTable = reportCsv(report, *olderRead.snapshot, {}, olderRows);
        EXPECT_EQ(reportCsv(report, *newerRead.snapshot, {}, newerRows), olderTable)
            << static_cast<int>(report);
        EXPECT_EQ(newerRows, olderRows);
    }
}

// The attempts begun on the seats and never finished reach the teacher's data, with their
// login, time and variant; the finished one does not.
TEST_F(FolderAttemptTest, TheTeachersDataHoldsTheAttemptsNeverFinished) {
    // Finished further down, so that the log also holds a start that must not be reported.
    const StartedAttempt first = m_lab.startAttempt("ann");
    ASSERT_TRUE(first.drawn);
    ASSERT_TRUE(m_lab.finishAttempt(first, false, rightSheet(3), "ann").graded);
    // Begun twice without a finish, as when the test window is closed and opened again.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m_lab.startAttempt("ann").drawn);
    // A draw of 0 picks the first generated identity, which puts an unfinished generated attempt
    // after the two fixed ones.
    m_lab.setVariantSource(VariantSource::Generated, [](std::uint32_t) { return 0U; });
    ASSERT_TRUE(m_lab.startAttempt("ann").drawn);

    FolderResultsStore teacher(m_temp.store());
    const ResultsRead read = teacher.readResults();
    ASSERT_TRUE(read.snapshot) << read.error;
    ASSERT_EQ(read.snapshot->size(), 1U);
    // Two starts of variant 3 plus the generated one. The finish recorded earlier carries the same
    // stamp and variant as those two, yet it ends a single start.
    ASSERT_EQ(read.snapshot->unfinishedCount(), 3U);
    for (std::size_t i = 0; i < read.snapshot->unfinishedCount(); ++i) {
        EXPECT_EQ(read.snapshot->unfinishedLogin(i), "ann");
        const ResultDetails& started = read.snapshot->unfinished(i);
        // Unfinished attempts come in the order of the log: indexes 0 and 1 are the fixed variant,
        // index 2 the generated one.
        EXPECT_EQ(started.variant, i < 2 ? 3U : static_cast<std::uint32_t>(firstGeneratedIdentity));
        EXPECT_EQ(started.localMinute, lessonStamp.time.localMinutes());
        // A start carries no answers, so score and ticked boxes stay 0.
        EXPECT_EQ(started.score, 0U);
        EXPECT_EQ(started.boxes, 0U);
    }
}

}  // namespace
}  // namespace trigtest
