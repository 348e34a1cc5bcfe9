/*
 * Puts something unsuitable in the place of one store file at a time and runs the program's
 * operations against it. Each operation lists the files it reads and writes, and from these lists
 * the test works out whether the operation has to stop. One that stops must name the file, leave
 * the store as it was and export nothing. Whether it stops or not, the content of a file outside
 * the store must not reach a message or an exported table, and that outside folder must stay
 * unchanged. The store is rebuilt after each operation, so the order of the operations does not
 * matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/PasswordHash.h"
#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "lab/FolderLabStore.h"
#include "quiz/listGrades.h"
#include "quiz/testAttempt.h"
#include "report/exportReport.h"
#include "store/RecordStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/folderSnapshot.h"
#include "support/smallClass.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;

// What a student of a shared lab folder may put in place of a store file.
enum class Hostile { Fifo, DeviceLink, Folder, Socket, Sparse, LongLine, LinkOutside };

// Pairs a kind of replacement with whether it is still a regular file, which decides if an
// operation that just writes the file may go ahead.
struct HostileKind {
    const char* name;
    Hostile kind;
    bool regular;  // a regular file, damaged only by its size
};

const HostileKind hostileKinds[] = {
    {"Fifo", Hostile::Fifo, false},
    {"DevZeroLink", Hostile::DeviceLink, false},
    {"Folder", Hostile::Folder, false},
    {"Socket", Hostile::Socket, false},
    {"Sparse", Hostile::Sparse, true},
    {"LongLine", Hostile::LongLine, true},
    {"LinkOutside", Hostile::LinkOutside, false},
};

// Marks the content of the file outside the store. If it turns up in a message or a table, a link
// was followed.
constexpr const char* secret = "SECRET-OUTSIDE";

// Type and content of every entry, so that a FIFO replaced by a file shows. A regular lock file
// is what taking the lock may add.
std::map<std::string, std::string> entries(const fs::path& dir) {
    return test::folderSnapshot(dir, test::LockFile::LeftOut);
}

// One core operation, and which files it must read (a damaged one stops it) and which it
// writes (only a file that is no regular one stops it: a regular file is simply replaced).
struct Operation {
    const char* name;
    std::set<std::string> reads;
    std::set<std::string> writes;
    // Looked at only when the replaced file is the lock file. LogOut is the one operation here
    // that takes no lock, so it may go ahead then.
    bool locks;
    // Runs it; the message the student or teacher gets, if any.
    std::function<std::optional<std::string>(RecordStore&, const fs::path& out)> run;
};

const std::set<std::string> accountFiles(files::accountFiles.begin(), files::accountFiles.end());

// The results and their details in the attempt log.
std::set<std::string> withResults(std::set<std::string> files) {
    // The set is taken by value, so the shared accountFiles stays as it is.
    files.insert(files::results);
    files.insert(attemptLogFile);
    return files;
}

std::optional<std::string> noticeText(const std::optional<Notice>& notice) {
    if (!notice) return std::nullopt;
    return notice->text;
}

std::optional<std::string> exportMessage(RecordStore& store, Report report, const fs::path& out) {
    // The table always goes to table.csv, the name the test removes after each operation.
    const ExportOutcome outcome = exportReport(store, report, (out / "table.csv").string());
    if (outcome.ok) return std::nullopt;
    return outcome.error;
}

// Filled during static initialization with copies of accountFiles, so that set has to stay defined
// above this table in the same source file.
const Operation operations[] = {
    {"Register", accountFiles, accountFiles, true,
     [](RecordStore& s, const fs::path&) {
         // A login the store does not hold, so that nothing but the replaced file can stop the
         // registration.
         return noticeText(registerAccount(s, {"Зайцев", "Заяц", "zed", "pw"}, HashCost::minimal()).notice);
     }},
    {"LogIn",
     accountFiles,
     {files::currentUser},
     true,
     [](RecordStore& s, const fs::path&) {
         return noticeText(logIn(s, "ivanov", "секрет", HashCost::minimal()).notice);
     }},
    {"LogOut",
     {},
     {files::currentUser},
     false,
     [](RecordStore& s, const fs::path&) { return noticeText(logOut(s).notice); }},
    {"Finish",
     {files::currentUser, files::results},
     {files::results},
     true,
     [](RecordStore& s, const fs::path&) -> std::optional<std::string> {
         // The notice is not optional in this outcome, so graded decides whether its text counts
         // as a refusal. The attempt log is left out of this operation's lists: with a replaced
         // log the test does not demand a stop, but its checks on the outside content still run.
         const FinishOutcome outcome = finishTest(s, 1, false, AnswerSheet{}, std::string("ivanov"));
         if (outcome.graded) return std::nullopt;
         return outcome.notice.text;
     }},
    {"History",
     {files::currentUser, files::results},
     {},
     true,
     [](RecordStore& s, const fs::path&) -> std::optional<std::string> {
         const HistoryOutcome outcome = listGrades(s, "ivanov");
         // The list is one line longer than the student's results, so more than one line means
         // that the results were read.
         if (outcome.lines.size() > 1) return std::nullopt;
         return outcome.notice.text;
     }},
    {"Start",
     {attemptLogFile},
     {attemptLogFile},
     true,
     [](RecordStore& s, const fs::path&) {
         // A seat made for this one call over the same store; the constant draw keeps the chosen
         // variant the same in each run.
         FolderLabStore seat(
             s, [] { return 0.0f; }, HashCost::minimal());
         return noticeText(seat.startAttempt("ivanov").notice);
     }},
    {"ExportResults",
     withResults(accountFiles),
     {},
     true,
     [](RecordStore& s, const fs::path& out) { return exportMessage(s, Report::Results, out); }},
    {"ExportSummary",
     withResults(accountFiles),
     {},
     true,
     [](RecordStore& s, const fs::path& out) { return exportMessage(s, Report::Summary, out); }},
};

// Combined with the seven kinds this gives 70 cases, and each case that is not skipped runs all
// eight operations.
const char* const hostileFiles[] = {files::accountCounter,    files::logins,     files::passwords,
                                    files::surnames,          files::firstNames, files::currentUser,
                                    files::resultCounter,     files::results,    attemptLogFile,
                                    RecordStore::lockFileName};

// Keeps the store, the folder outside it and the export folder apart, so each can be compared on
// its own.
class HostileFileTest : public ::testing::TestWithParam<std::tuple<const char*, HostileKind>> {
protected:
    void SetUp() override {
        fillStore();
        // Two lines shaped like a login and its grade, so a reader that followed the link would
        // take them for a proper result and show them.
        test::writeBytes(m_outside.path() / "private.txt", std::string(secret) + "\r\n4\r\n");
    }

    // Hashed passwords, so that a login changes nothing but fam.erm.
    void fillStore() {
        // Runs in SetUp and again after each operation, so it has to produce the complete store
        // both in a new folder and over what an operation left.
        test::writeSmallClass(m_store);
        test::storeAccounts(m_store, {{"ivanov", "секрет", true, "Иванов", "Иван"},
                                      {"petrova", "пароль", true, "Петрова", "Анна"}});
        m_temp.logIn("ivanov");
    }

    // Puts the replacement at path. A failed ASSERT returns from this function only, and the test
    // body goes on with the failure recorded.
    void plant(const fs::path& path, Hostile kind) {
        // Clears the name first, because links, FIFOs and folders cannot be created over an
        // existing file; removing a file that is not there is no error.
        fs::remove(path);
        switch (kind) {
            case Hostile::Fifo:
                ASSERT_TRUE(test::makeFifo(path, 0660));
                break;
            case Hostile::DeviceLink:
                ASSERT_TRUE(test::hasSpecialFiles());
                // Reading this device never reaches an end, so an operation that read it to the
                // end would not return.
                fs::create_symlink("/dev/zero", path);
                break;
            case Hostile::Socket:
                ASSERT_TRUE(test::makeSocket(path));
                break;
            case Hostile::Folder:
                fs::create_directory(path);
                break;
            case Hostile::Sparse:
                test::writeBytes(path, "ivanov\r\n");
                // Extends the file with zeros to one byte over the limit. The first line is a
                // proper login, so the size alone is what is wrong with it.
                fs::resize_file(path, RecordStore::defaultFileSizeLimit + 1);
                break;
            case Hostile::LongLine:
                // The first line is ten bytes over the line limit and the second is ordinary.
                test::writeBytes(path, std::string(RecordStore::defaultLineLimit + 10, 'x') + "\r\n5\r\n");
                break;
            case Hostile::LinkOutside:
                ASSERT_TRUE(test::makeFileLink(m_outside.path() / "private.txt", path));
                break;
        }
    }

    test::TempStore m_temp;
    RecordStore& m_store = m_temp.store();
    test::TempDir m_outside;
    test::TempDir m_out;
};

TEST_P(HostileFileTest, EveryOperationRefusesItAndChangesNothing) {
    const auto& [file, kind] = GetParam();
    const bool isLock = std::string(file) == RecordStore::lockFileName;
    // The lock file's content is never read: only what it is matters.
    if (isLock && kind.regular) GTEST_SKIP() << "the lock file's size and lines are never read";
    if (!test::hasSpecialFiles() &&
        (kind.kind == Hostile::Fifo || kind.kind == Hostile::Socket || kind.kind == Hostile::DeviceLink))
        GTEST_SKIP() << "FIFOs, sockets and /dev exist on POSIX only; a folder stands for them here";
    if (kind.kind == Hostile::LinkOutside &&
        !test::makeFileLink(m_outside.path() / "private.txt", m_outside.path() / "probe.lnk"))
        GTEST_SKIP() << "this Windows account may not make symbolic links";
    // Removes the trial link made in the condition above, before the outside folder is recorded;
    // for the other kinds there is nothing to remove.
    fs::remove(m_outside.path() / "probe.lnk");
    const fs::path path = m_temp.directory() / file;
    const auto outsideBefore = entries(m_outside.path());

    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        plant(path, kind.kind);
        // Taken after planting, so the replacement itself is part of what must stay unchanged.
        const auto before = entries(m_temp.directory());
        // Take the current user's file and LogOut, which only writes it: a folder in its place
        // stops the logout, but an oversized regular file is simply replaced. LogIn behaves alike
        // there, while Finish reads the file and is stopped by both.
        const bool stops =
            isLock ? operation.locks
                   : operation.reads.count(file) != 0 || (!kind.regular && operation.writes.count(file) != 0);

        const std::optional<std::string> message = operation.run(m_store, m_out.path());

        if (stops) {
            ASSERT_TRUE(message) << "went ahead";
            EXPECT_NE(message->find(std::string("«") + file + "»"), std::string::npos) << *message;
            EXPECT_EQ(entries(m_temp.directory()), before);
            // A refused export must not leave a table behind, not even an empty or partial one.
            EXPECT_TRUE(fs::is_empty(m_out.path()));
        }
        if (message) {
            EXPECT_EQ(message->find(secret), std::string::npos) << *message;
        }
        for (const auto& entry : fs::directory_iterator(m_out.path()))
            EXPECT_EQ(test::fileBytes(entry.path()).find(secret), std::string::npos);
        EXPECT_EQ(entries(m_outside.path()), outsideBefore);

        // The next operation meets a fresh store.
        fs::remove_all(m_out.path() / "table.csv");
        // Uses remove_all because a folder may stand there; on a symbolic link it removes the link
        // and not its target.
        fs::remove_all(path);
        fillStore();
    }
}

INSTANTIATE_TEST_SUITE_P(FilesAndKinds, HostileFileTest,
                         ::testing::Combine(::testing::ValuesIn(hostileFiles),
                                            ::testing::ValuesIn(hostileKinds)),
                         [](const auto& row) {
                             std::string name = std::get<0>(row.param);
                             // GoogleTest accepts letters, digits and underscores in a test name,
                             // so the extension is cut at the dot: fam.erm gives "fam".
                             name = name.substr(0, name.find('.'));
                             return name + "_" + std::get<1>(row.param).name;
                         });

}  // namespace
}  // namespace trigtest
