/*
 * Exports tables from a record store to CSV files and checks three things after each run: the
 * outcome returned, the bytes at the target, and the folders around it. The fixture gives a test
 * its own store and its own output folder. Snapshots of a folder taken before and after an export
 * show stray temporaries and changed store files. The later tests aim the export at places it must
 * refuse, such as links into the store, folders swapped in mid-run and open descriptors. Where an
 * exact snapshot is compared, the lock file is usually created beforehand, because reading the
 * store may add it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/utf8Path.h"
#include "report/exportReport.h"
#include "support/StoreFixture.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/folderSnapshot.h"
#include "support/smallClass.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::folderSnapshot;

// GoogleTest builds a new fixture object for each test, so no test sees the store or the output
// files of another.
class ExportReportTest : public ::testing::Test {
protected:
    fs::path target(const char* name) const { return m_out.path() / name; }

    test::TempStore m_temp;
    test::TempDir m_out;
    // Bound to what m_temp holds, so m_temp must stay declared above: members are initialised in
    // order of declaration, and the references would otherwise be taken from an object not yet
    // built.
    RecordStore& m_store = m_temp.store();
    const fs::path& m_storeDir = m_temp.directory();
};

struct ReportCase {
    const char* name;
    Report report;
    // The expected file as a whole, compared byte for byte, so the byte order mark, separators and
    // line ends count too.
    const std::string* bytes;
    // Table rows without the header: 5 for the results, one per attempt, and 3 for the summary,
    // one per student.
    std::size_t rows;
};

// WithParamInterface adds the parameter to the existing fixture, so TEST_F and TEST_P tests share
// the same store and helpers.
class ExportSmallClassTest : public ExportReportTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ExportSmallClassTest, WritesTheTableAndLeavesTheStoreAsItWas) {
    test::writeSmallClass(m_store);
    // Taken after the class is written and before the export, so a difference found later comes
    // from the export.
    auto before = folderSnapshot(m_storeDir);

    const ExportOutcome outcome = exportReport(m_store, GetParam().report, utf8Of(target("out.csv")));

    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.rows, GetParam().rows);
    // The grades are counted over the attempts, not over the rows written: the summary has 3 rows
    // and still reports 5 grades.
    EXPECT_EQ(outcome.grades.total(), 5u);
    EXPECT_EQ(fileBytes(target("out.csv")), *GetParam().bytes);
    // The lock file is the one thing reading may add.
    before.try_emplace(RecordStore::lockFileName, "");
    EXPECT_EQ(folderSnapshot(m_storeDir), before);
    // A single entry means that the table is there and no temporary file was left beside it.
    EXPECT_EQ(folderSnapshot(m_out.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ExportSmallClassTest,
    ::testing::Values(ReportCase{"Results", Report::Results, &test::smallClassResultsCsv, 5},
                      ReportCase{"Summary", Report::Summary, &test::smallClassSummaryCsv, 3}),
    test::caseName);

TEST_F(ExportReportTest, AnEmptyStoreGivesTheHeaderAloneAndCreatesNoStoreFile) {
    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(target("out.csv")));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.rows, 0u);
    // The file opens with the UTF-8 byte order mark. A hex escape in C++ takes in as many hex
    // digits as follow, so a header starting with a digit or a letter from A to F would have to be
    // split off into its own literal.
    EXPECT_EQ(fileBytes(target("out.csv")),
              "\xEF\xBB\xBF№;Логин;Фамилия;Имя;Класс;Оценка;Дата;Время;Вариант;Верно;"
              "Задание 2;Задание 3;Задание 4;Задание 5;Задание 6;Задание 7;Задание 8;Замечание\r\n");
    // Reading an empty store leaves just the empty lock file behind and no empty data files.
    // Unlike the small class test, this one requires the lock file to be there.
    EXPECT_EQ(folderSnapshot(m_storeDir),
              (std::map<std::string, std::string>{{RecordStore::lockFileName, ""}}));
}

TEST_F(ExportReportTest, ReplacesAnOlderTableKeepingItsPermissions) {
    test::writeSmallClass(m_store);
    // The old content is shorter than the new table and differs from its first byte, so neither a
    // skipped write nor an append could pass.
    test::writeBytes(target("out.csv"), "old table");
    // Windows files have access lists, not POSIX modes: there only the content counts.
    test::setFileMode(target("out.csv"), 0640);

    ASSERT_TRUE(exportReport(m_store, Report::Summary, utf8Of(target("out.csv"))).ok);

    EXPECT_EQ(fileBytes(target("out.csv")), test::smallClassSummaryCsv);
    if (test::filesHaveModes()) {
        // A replacement file made with default permissions would usually not come out as 0640, so
        // the mode has to be carried over from the old file.
        EXPECT_EQ(test::fileMode(target("out.csv")), 0640u);
    }
    EXPECT_EQ(folderSnapshot(m_out.path()).size(), 1u);
}

// A teacher's folder may carry a Cyrillic name: the path must reach the system as it is.
TEST_F(ExportReportTest, SavesIntoAFolderWithACyrillicName) {
    test::writeSmallClass(m_store);
    const fs::path folder = m_out.path() / pathFromUtf8("Иван Петрович");
    fs::create_directory(folder);
    // The path travels as UTF-8 text and is turned back with pathFromUtf8 below. Building an
    // fs::path straight from the string would use the system's narrow encoding on Windows and
    // could name another file.
    const std::string path = utf8Of(folder / pathFromUtf8("итоги.csv"));

    ASSERT_TRUE(exportReport(m_store, Report::Summary, path).ok);

    EXPECT_EQ(fileBytes(pathFromUtf8(path)), test::smallClassSummaryCsv);
    // Counts the folder's entries: the table alone, with no temporary left under a misspelt name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A start in the log with no finish: only asked for does it show in the results; the summary
// counts it as begun either way.
TEST_F(ExportReportTest, TheUnfinishedAttemptsOfTheFolderAreShownWhenAsked) {
    test::writeSmallClass(m_store);
    // petrova already has one finished attempt with a 4. This adds a start on 31.12.2026 at 09:00
    // with variant 123456 and no result to match it.
    appendAttemptStart(m_store, {"petrova", {2026, 12, 31, 9, 0, 0, 180}, "PC-1", 123456});

    ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(target("plain.csv")));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(fileBytes(target("plain.csv")), test::smallClassResultsCsv);
    // The count is reported even though this table leaves the attempt out, so a caller can tell
    // the user that something is not shown.
    EXPECT_EQ(outcome.unfinished, 1U);

    // The true is what asks for the unfinished attempts. The rows become 5 results plus 1 start, 6
    // in all, while the grades stay at 5 because a start has none.
    outcome = exportReport(m_store, Report::Results, utf8Of(target("all.csv")), ReportOptions({}, true));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.rows, 6U);
    EXPECT_EQ(outcome.grades.total(), 5U);
    const std::string all = fileBytes(target("all.csv"));
    EXPECT_NE(all.find("\r\n5;ivanov;Иванов;Иван;;5;;;;;;;;;;;;;завершена\r\n"), std::string::npos) << all;
    // Results without details have no time: the start comes after them.
    EXPECT_TRUE(all.ends_with(
        "\r\n;petrova;Петрова;\"Анна \"\"Аня\"\"\";;;31.12.2026;09:00;123456;;;;;;;;;;не завершена\r\n"))
        << all;

    ASSERT_TRUE(exportReport(m_store, Report::Summary, utf8Of(target("summary.csv"))).ok);
    // The 1 and the 2 are petrova's finished and begun attempts. The open attempt leaves the last
    // grade, the best grade and the mean at 4, 4 and 4,0.
    EXPECT_NE(
        fileBytes(target("summary.csv")).find("\r\npetrova;Петрова;\"Анна \"\"Аня\"\"\";;1;2;4;4;4,0;;\r\n"),
        std::string::npos);
}

// The store is empty here, so the table is a header alone. Its first three bytes, the byte order
// mark, are enough to tell it from the old text.
TEST_F(ExportReportTest, WritesThroughALinkToTheFileItNames) {
    test::writeBytes(target("real.csv"), "old");
    if (!test::makeFileLink(target("real.csv"), target("link.csv")))
        GTEST_SKIP() << "this Windows account may not make symbolic links";
    ASSERT_TRUE(exportReport(m_store, Report::Results, utf8Of(target("link.csv"))).ok);
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // real.csv old. The export has to find the file behind the link first.
    EXPECT_TRUE(fs::is_symlink(target("link.csv")));
    EXPECT_EQ(fileBytes(target("real.csv")).substr(0, 3), "\xEF\xBB\xBF");
}

struct BadTargetCase {
    const char* name;
    const char* path;  // inside the output folder
    // The end of the error message, without the closing full stop, which the test adds.
    const char* reason;
};

class ExportBadTargetTest : public ExportReportTest, public ::testing::WithParamInterface<BadTargetCase> {};

TEST_P(ExportBadTargetTest, NamesTheFileAndTheReasonAndWritesNothing) {
    test::writeSmallClass(m_store);
    // Made for both cases: it is the target itself in AFolder and a bystander in MissingFolder.
    fs::create_directory(target("folder"));
    const std::string path = utf8Of(target(GetParam().path));

    const ExportOutcome outcome = exportReport(m_store, Report::Results, path);

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Не удалось записать файл «" + path + "»: " + GetParam().reason + ".");
    // The snapshot lists a folder with the marker <folder>. The absence of "missing" shows that
    // the export does not create parent folders for a target.
    EXPECT_EQ(folderSnapshot(m_out.path()), (std::map<std::string, std::string>{{"folder", "<folder>"}}));
    EXPECT_TRUE(fs::is_empty(target("folder")));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ExportBadTargetTest,
    ::testing::Values(BadTargetCase{"MissingFolder", "missing/out.csv", "нет такого файла или папки"},
                      BadTargetCase{"AFolder", "folder", "на этом месте находится папка"}),
    test::caseName);

TEST_F(ExportReportTest, RefusesToSaveIntoTheStoreFolder) {
    test::writeSmallClass(m_store);
    const auto before = folderSnapshot(m_storeDir);
    // One name belongs to a store file and the other is new there, so the refusal depends on the
    // folder and not on the file being overwritten.
    for (const char* name : {"itog.erm", "results.csv"}) {
        const std::string path = utf8Of(m_storeDir / name);
        const ExportOutcome outcome = exportReport(m_store, Report::Results, path);
        EXPECT_FALSE(outcome.ok) << name;
        EXPECT_NE(outcome.error.find("«" + path + "»"), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(folderSnapshot(m_storeDir), before);
}

// A target that leads into the store in some roundabout way; `target` is the path typed.
struct StoreTargetCase {
    const char* name;
    // Builds the links or folders a case needs and returns the path to export to. An empty path
    // tells the test to skip.
    std::function<fs::path(const fs::path& out, const fs::path& store, const fs::path& seat)> make;
};

// Empty where the system makes no symbolic links (Windows' C++ library has none).
fs::path linkTo(const fs::path& link, const fs::path& to) {
    // With an error code the call does not throw. Whatever the cause of a failure, the result is
    // an empty path, so the case is skipped and not failed.
    std::error_code ec;
    fs::create_symlink(to, link, ec);
    return ec ? fs::path() : link;
}

// Keeps an empty path empty. Joining would turn it into plain "results.csv", a file in the current
// directory, and the test would run instead of being skipped.
fs::path within(const fs::path& folder, const char* name) { return folder.empty() ? folder : folder / name; }

const StoreTargetCase storeTargets[] = {
    {"FileLinkAbsolute", [](const fs::path& out, const fs::path& store,
                            const fs::path&) { return linkTo(out / "results.csv", store / "itog.erm"); }},
    {"FileLinkRelative",
     [](const fs::path& out, const fs::path& store, const fs::path&) {
         // A relative link is resolved from the folder that holds it, so the path to the store is
         // worked out from out and not from the current directory.
         return linkTo(out / "results.csv", fs::relative(store / "formlogin.erm", out));
     }},
    {"FolderLinkAbsolute",
     [](const fs::path& out, const fs::path& store, const fs::path&) {
         return within(linkTo(out / "store", store), "results.csv");
     }},
    {"FolderLinkRelative",
     [](const fs::path& out, const fs::path& store, const fs::path&) {
         return within(linkTo(out / "store", fs::relative(store, out)), "itog.erm");
     }},
    {"LinkThroughDotDot",
     [](const fs::path& out, const fs::path& store, const fs::path&) {
         // The link passes through sub and back, so sub must exist or the system could not follow
         // it on POSIX.
         fs::create_directory(out / "sub");
         return linkTo(out / "results.csv", fs::path("sub") / ".." / fs::relative(store / "itog.erm", out));
     }},
    {"TypedDotDot",
     [](const fs::path& out, const fs::path& store, const fs::path&) {
         fs::create_directory(out / "sub");
         // Joining paths does not normalise them, so the ".." parts reach the export as typed.
         return out / "sub" / ".." / fs::relative(store, out) / "kol.erm";
     }},
    {"HardLink",
     [](const fs::path& out, const fs::path& store, const fs::path&) {
         // A hard link has no target to follow: its path lies wholly in the output folder, and
         // only the identity of the file ties it to the store. This overload throws on failure, so
         // both folders must be on one file system.
         fs::create_hard_link(store / "itog.erm", out / "results.csv");
         return out / "results.csv";
     }},
    {"LinkIntoTheSeatFolder",
     [](const fs::path& out, const fs::path&, const fs::path& seat) {
         // The seat folder lies outside the store directory but is protected as well, so comparing
         // with the store directory alone would not be enough.
         return linkTo(out / "results.csv", seat / "fam.erm");
     }},
};

class ExportStoreTargetTest : public ExportReportTest,
                              public ::testing::WithParamInterface<StoreTargetCase> {};

TEST_P(ExportStoreTargetTest, IsRefusedAndTheStoreStaysByteForByte) {
    test::TempDir seat;
    m_store.setSeatDirectory(seat.path());
    test::writeSmallClass(m_store);
    test::writeBytes(seat.path() / "fam.erm", "ivanov\r\n");
    { const StoreLock lock = m_store.lockShared(); }
    // The block above takes and drops a shared lock so that the lock file exists before the
    // snapshots, which can then be compared exactly. The class is written earlier because the hard
    // link needs an existing itog.erm.
    const fs::path path = GetParam().make(m_out.path(), m_storeDir, seat.path());
    if (path.empty()) GTEST_SKIP() << "this system makes no symbolic links";
    const auto storeBefore = folderSnapshot(m_storeDir);
    const auto seatBefore = folderSnapshot(seat.path());

    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(path));

    EXPECT_FALSE(outcome.ok);
    // The message gives the path as it was typed, not the place it leads to, so users recognise
    // what they entered.
    EXPECT_EQ(outcome.error,
              "Не удалось записать файл «" + utf8Of(path) +
                  "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.");
    EXPECT_EQ(folderSnapshot(m_storeDir), storeBefore);
    EXPECT_EQ(folderSnapshot(seat.path()), seatBefore);
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportStoreTargetTest, ::testing::ValuesIn(storeTargets), test::caseName);

// A student swaps the target's folder, or the target itself, while the export runs: after the
// target was judged by its path, or once its folder is held open.
enum class Swap {
    FolderForLink,    // the folder for a link to the store
    FileForLink,      // the target for a link to a store file
    FolderForFolder,  // the folder for another one, which needs no link
};

struct SwapCase {
    const char* name;
    Swap swap;
    // Name inside the folder sub. "itog.erm" is there already as an old table and has the name of
    // a store file; "results.csv" does not exist before the export.
    const char* file;
    SaveStep step;
};

class ExportSwapTest : public ExportReportTest, public ::testing::WithParamInterface<SwapCase> {};

// The export calls the hook at its steps, and the hook makes the swap at the one step the case
// names. What must follow depends on that step and on the kind of swap, so the checks after the
// export branch three ways.
TEST_P(ExportSwapTest, NeverWritesIntoTheStore) {
    const SwapCase& swap = GetParam();
    test::TempDir seat;
    m_store.setSeatDirectory(seat.path());
    test::writeSmallClass(m_store);
    test::writeBytes(seat.path() / "fam.erm", "ivanov\r\n");
    { const StoreLock lock = m_store.lockShared(); }
    const fs::path folder = m_out.path() / "sub";
    const fs::path moved = m_out.path() / "moved";
    fs::create_directory(folder);
    test::writeBytes(folder / "itog.erm", "old table");
    // Tries the link at an unused name first, so a system without such links skips the test
    // instead of failing inside the hook. The probe stays in the output folder, which is not
    // compared as a whole.
    if (swap.swap == Swap::FolderForLink && !test::makeFolderLink(m_storeDir, m_out.path() / "probe"))
        GTEST_SKIP() << "this system makes no links to folders";
    if (swap.swap == Swap::FileForLink &&
        !test::makeFileLink(m_storeDir / "itog.erm", m_out.path() / "probe"))
        GTEST_SKIP() << "this system makes no symbolic links";
    const auto storeBefore = folderSnapshot(m_storeDir);
    const auto seatBefore = folderSnapshot(seat.path());
    const fs::path target = folder / swap.file;

    bool swapped = false;
    const auto hook = [&](SaveStep step) {
        if (step != swap.step) return;
        // Set before the swap is tried, so it records that the step was reached, not that the swap
        // worked. A failed ASSERT in the hook leaves the hook alone, and the export goes on.
        swapped = true;
        switch (swap.swap) {
            case Swap::FolderForLink:
                // The old folder keeps its content under the new name, while the path given to the
                // export now leads into the store.
                fs::rename(folder, moved);
                ASSERT_TRUE(test::makeFolderLink(m_storeDir, folder));
                break;
            case Swap::FileForLink:
                // For "results.csv" there may be nothing to remove; fs::remove then returns false
                // and does not throw.
                fs::remove(target);
                ASSERT_TRUE(test::makeFileLink(m_storeDir / "itog.erm", target));
                break;
            case Swap::FolderForFolder:
                fs::rename(folder, moved);
                // The new folder starts empty, so a file found in it later can only have come from
                // the export.
                fs::create_directory(folder);
                break;
        }
    };
    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(target), hook);

    // Without this, a step that is never announced would let the test pass with no swap made.
    EXPECT_TRUE(swapped);
    EXPECT_EQ(folderSnapshot(m_storeDir), storeBefore);
    EXPECT_EQ(folderSnapshot(seat.path()), seatBefore);
    // FolderForFolder is left out because a plain folder in place of another is still an allowed
    // target: the export then succeeds and writes into the new one.
    if (swap.step == SaveStep::Checked && swap.swap != Swap::FolderForFolder) {
        // The swap is seen where the table is written.
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error,
                  "Не удалось записать файл «" + utf8Of(target) +
                      "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.");
        return;
    }
    // True when the folder was moved away after the export had opened it. Swapping just the file
    // leaves the folder where it was.
    const bool heldFolderMoved = swap.step == SaveStep::Writing && swap.swap != Swap::FileForLink;
    if (heldFolderMoved && !test::renamesInAMovedFolder()) {
        // Then the export fails; wine cannot delete the temporary by its handle either (it
        // goes at the next export).
        EXPECT_FALSE(outcome.ok);
        // This file was put there before the export under either target name, so a failed export
        // must leave it as it was.
        EXPECT_EQ(fileBytes(moved / "itog.erm"), "old table");
        for (const auto& entry : folderSnapshot(moved))
            EXPECT_TRUE(entry.first == "itog.erm" || entry.first.starts_with(".itog.erm.trigtest-tmp-"))
                << entry.first;
        EXPECT_TRUE(fs::is_empty(folder));
        return;
    }
    // The folder held open is the one written into, wherever it has gone; a link swapped in for
    // the file is replaced, not followed.
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // FolderForFolderWhileHeld gives moved/itog.erm, since the open folder was renamed.
    // FileForLinkWhileHeld gives sub/itog.erm, where the table must have taken the link's place.
    const fs::path written = heldFolderMoved ? moved / swap.file : target;
    EXPECT_FALSE(fs::is_symlink(written));
    EXPECT_EQ(fileBytes(written), test::smallClassResultsCsv);
    // Nothing went into the folder swapped in.
    if (heldFolderMoved && swap.swap == Swap::FolderForFolder) {
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, ExportSwapTest,
    ::testing::Values(
        SwapCase{"FolderForLinkAfterTheCheck", Swap::FolderForLink, "itog.erm", SaveStep::Checked},
        SwapCase{"FolderForLinkAfterTheCheckNewName", Swap::FolderForLink, "results.csv", SaveStep::Checked},
        SwapCase{"FolderForLinkWhileHeld", Swap::FolderForLink, "itog.erm", SaveStep::Writing},
        SwapCase{"FolderForLinkWhileHeldNewName", Swap::FolderForLink, "results.csv", SaveStep::Writing},
        SwapCase{"FileForLinkAfterTheCheck", Swap::FileForLink, "itog.erm", SaveStep::Checked},
        SwapCase{"FileForLinkAfterTheCheckNewName", Swap::FileForLink, "results.csv", SaveStep::Checked},
        SwapCase{"FileForLinkWhileHeld", Swap::FileForLink, "itog.erm", SaveStep::Writing},
        SwapCase{"FileForLinkWhileHeldNewName", Swap::FileForLink, "results.csv", SaveStep::Writing},
        SwapCase{"FolderForFolderAfterTheCheck", Swap::FolderForFolder, "itog.erm", SaveStep::Checked},
        SwapCase{"FolderForFolderWhileHeld", Swap::FolderForFolder, "itog.erm", SaveStep::Writing}),
    test::caseName);

// /proc/self/fd/N names whatever the program has open under N when the table is written: the
// store's lock file is opened by the export itself, after any check of the path alone.
TEST_F(ExportReportTest, ADescriptorOfTheProgramIsRefused) {
    if (!test::hasSpecialFiles()) GTEST_SKIP() << "Windows names no descriptor by a path";
    test::writeSmallClass(m_store);
    { const StoreLock lock = m_store.lockShared(); }
    // The lock was released above, yet a descriptor is still found: the store keeps its lock file
    // open between locks. That open file is what the paths below name.
    const int lockFile = test::descriptorOf(m_storeDir / RecordStore::lockFileName);
    ASSERT_GE(lockFile, 0);
    test::writeBytes(target("mine.csv"), "mine");
    // The second descriptor belongs to a file outside the store, so the refusal must cover open
    // descriptors in general and not just the store's own.
    const int ownFile = test::openForReading(target("mine.csv"));
    ASSERT_GE(ownFile, 0);
    ASSERT_TRUE(test::makeFileLink("/proc/self/fd/" + std::to_string(lockFile), target("lock.csv")));
    ASSERT_TRUE(test::makeFileLink("/dev/fd/" + std::to_string(ownFile), target("own.csv")));
    const auto before = folderSnapshot(m_storeDir);

    // Three spellings of the lock file's descriptor, then two links leading to a descriptor. The
    // links hide the /proc and /dev names from a look at the typed text alone.
    for (const std::string& path :
         {"/proc/self/fd/" + std::to_string(lockFile), "/dev/fd/" + std::to_string(lockFile),
          "/proc/" + std::to_string(test::processId()) + "/fd/" + std::to_string(lockFile),
          utf8Of(target("lock.csv")), utf8Of(target("own.csv"))}) {
        const ExportOutcome outcome = exportReport(m_store, Report::Results, path);
        EXPECT_FALSE(outcome.ok) << path;
        // Position 0 pins the start of the message and the path; the reason after it is left open.
        EXPECT_EQ(outcome.error.find("Не удалось записать файл «" + path + "»: "), 0u) << outcome.error;
    }
    // Closed after the loop, because the paths name the file only while the descriptor is open.
    test::closeDescriptor(ownFile);
    EXPECT_EQ(folderSnapshot(m_storeDir), before);
    EXPECT_EQ(fileBytes(target("mine.csv")), "mine");
}

TEST_F(ExportReportTest, AFifoNobodyReadsFailsAtOnce) {
    if (!test::hasSpecialFiles()) GTEST_SKIP() << "FIFOs in a folder exist on POSIX only";
    test::writeSmallClass(m_store);
    // Opening a FIFO for writing normally waits until somebody reads it. An export that did so
    // would hang here rather than fail.
    ASSERT_TRUE(test::makeFifo(target("results.csv"), 0600));
    { const StoreLock lock = m_store.lockShared(); }
    const auto before = folderSnapshot(m_storeDir);

    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(target("results.csv")));

    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("«" + utf8Of(target("results.csv")) + "»"), std::string::npos);
    // The FIFO must also not be replaced by an ordinary file of the same name.
    EXPECT_TRUE(fs::is_fifo(target("results.csv")));
    EXPECT_EQ(folderSnapshot(m_storeDir), before);
}

TEST_F(ExportReportTest, TheTemporaryOfAnInterruptedExportGoesAtTheNext) {
    test::writeSmallClass(m_store);
    // A temporary is named after its target: a dot, the file name, ".trigtest-tmp-" and a
    // random-looking tail. The next export to the same name can thus find what an interrupted one
    // left.
    test::writeBytes(target(".results.csv.trigtest-tmp-Ab12Cd"), "half a table");
    // Somebody's own file of a similar name stays.
    test::writeBytes(target(".results.csv.backup"), "mine");

    ASSERT_TRUE(exportReport(m_store, Report::Results, utf8Of(target("results.csv"))).ok);

    EXPECT_EQ(folderSnapshot(m_out.path()),
              (std::map<std::string, std::string>{{".results.csv.backup", "mine"},
                                                  {"results.csv", test::smallClassResultsCsv}}));
}

struct ReadOnlyCase {
    const char* name;
    // Whether the lock file is created before the store becomes read-only; afterwards it no longer
    // can be.
    bool lockFileThere;
};

class ReadOnlyStoreTest : public ::testing::TestWithParam<ReadOnlyCase> {};

// A teacher who may only read the store (or a read-only mount) still exports: a shared lock
// needs the lock file open for reading only, and a folder that never had one is read without.
TEST_P(ReadOnlyStoreTest, Exports) {
    if (!GetParam().lockFileThere && !test::filesHaveModes())
        GTEST_SKIP()
            << "Windows ignores a folder's read-only attribute: only an access list keeps new files out";
    test::TempDir temp;
    // The export runs below as another user, who has to pass through this folder and write into
    // out, so both are opened to everyone.
    fs::permissions(temp.path(), fs::perms::all, fs::perm_options::replace);
    const fs::path storeDir = temp.path() / "store";
    const fs::path out = temp.path() / "out";
    fs::create_directory(storeDir);
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all, fs::perm_options::replace);
    {
        // Kept in a block of its own, so the writing store is gone before the permissions are
        // taken away.
        RecordStore writer(storeDir);
        test::writeSmallClass(writer);
        if (GetParam().lockFileThere) {
            const StoreLock lock = writer.lockShared();
        }
    }
    for (const auto& entry : fs::directory_iterator(storeDir))
        fs::permissions(entry.path(), static_cast<fs::perms>(0444), fs::perm_options::replace);
    // 0555 lets the folder be listed and its files opened but keeps new files out, the lock file
    // among them.
    fs::permissions(storeDir, static_cast<fs::perms>(0555), fs::perm_options::replace);
    const auto before = folderSnapshot(storeDir);

    // The superuser is not held back by file modes, so a run as root would prove nothing without
    // the change of user.
    const std::string error = test::runAsOrdinaryUser([&] {
        RecordStore store(storeDir);
        const ExportOutcome outcome = exportReport(store, Report::Results, utf8Of(out / "results.csv"));
        // The prefix keeps the text non-empty even if the error itself were empty, so a failure
        // cannot look like success.
        return outcome.ok ? std::string() : "failed: " + outcome.error;
    });

    // Write permission comes back before the checks, because the temporary folder could not
    // otherwise be emptied by its owner.
    fs::permissions(storeDir, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(error, "");
    EXPECT_EQ(fileBytes(out / "results.csv"), test::smallClassResultsCsv);
    // For WithoutALockFile this also shows that the export did without a lock file and did not
    // manage to add one.
    EXPECT_EQ(folderSnapshot(storeDir), before);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadOnlyStoreTest,
                         ::testing::Values(ReadOnlyCase{"WithItsLockFile", true},
                                           ReadOnlyCase{"WithoutALockFile", false}),
                         test::caseName);

TEST_F(ExportReportTest, ADamagedStoreIsReportedWithItsFolder) {
    // Three logins but one surname: more than one interrupted registration can leave.
    m_store.replaceFile("formlogin.erm", {std::string("a"), std::string("b"), std::string("c")});
    m_store.replaceFile("formfamil.erm", {std::string("А")});

    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(target("out.csv")));

    EXPECT_FALSE(outcome.ok);
    // The message must name both the store folder and the file at odds, so the user knows where to
    // look.
    EXPECT_NE(outcome.error.find("«" + utf8Of(m_storeDir) + "»"), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("formlogin.erm"), std::string::npos) << outcome.error;
    // The store is read and checked before the target is touched, so bad data leaves no empty or
    // partial table.
    EXPECT_FALSE(fs::exists(target("out.csv")));
}

}  // namespace
}  // namespace trigtest
