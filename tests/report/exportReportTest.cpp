#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <map>
#include <string>

#include "common/utf8Path.h"
#include "report/exportReport.h"
#include "support/StoreFixture.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/smallClass.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;

std::map<std::string, std::string> folderSnapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[utf8Of(entry.path().filename())] = entry.is_directory() ? "" : fileBytes(entry.path());
    return files;
}

class ExportReportTest : public ::testing::Test {
protected:
    fs::path target(const char* name) const { return m_out.path() / name; }

    test::TempStore m_temp;
    test::TempDir m_out;
    RecordStore& m_store = m_temp.store();
    const fs::path& m_storeDir = m_temp.directory();
};

struct ReportCase {
    const char* name;
    Report report;
    const std::string* bytes;
    std::size_t rows;
};

class ExportSmallClassTest : public ExportReportTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ExportSmallClassTest, WritesTheTableAndLeavesTheStoreAsItWas) {
    test::writeSmallClass(m_store);
    auto before = folderSnapshot(m_storeDir);

    const ExportOutcome outcome = exportReport(m_store, GetParam().report, utf8Of(target("out.csv")));

    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.rows, GetParam().rows);
    EXPECT_EQ(outcome.grades.total(), 5u);
    EXPECT_EQ(fileBytes(target("out.csv")), *GetParam().bytes);
    // The lock file is the one thing reading may add.
    before.try_emplace(RecordStore::lockFileName, "");
    EXPECT_EQ(folderSnapshot(m_storeDir), before);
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
    EXPECT_EQ(fileBytes(target("out.csv")), "\xEF\xBB\xBF№;Логин;Фамилия;Имя;Оценка\r\n");
    EXPECT_EQ(folderSnapshot(m_storeDir),
              (std::map<std::string, std::string>{{RecordStore::lockFileName, ""}}));
}

TEST_F(ExportReportTest, ReplacesAnOlderTableKeepingItsPermissions) {
    test::writeSmallClass(m_store);
    test::writeBytes(target("out.csv"), "old table");
#ifndef _WIN32  // Windows files have access lists, not POSIX modes: there only the content counts
    ::chmod(target("out.csv").c_str(), 0640);
#endif

    ASSERT_TRUE(exportReport(m_store, Report::Summary, utf8Of(target("out.csv"))).ok);

    EXPECT_EQ(fileBytes(target("out.csv")), test::smallClassSummaryCsv);
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(target("out.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
    EXPECT_EQ(folderSnapshot(m_out.path()).size(), 1u);
}

// A teacher's folder may carry a Cyrillic name: the path must reach the system as it is.
TEST_F(ExportReportTest, SavesIntoAFolderWithACyrillicName) {
    test::writeSmallClass(m_store);
    const fs::path folder = m_out.path() / pathFromUtf8("Иван Петрович");
    fs::create_directory(folder);
    const std::string path = utf8Of(folder / pathFromUtf8("итоги.csv"));

    ASSERT_TRUE(exportReport(m_store, Report::Summary, path).ok);

    EXPECT_EQ(fileBytes(pathFromUtf8(path)), test::smallClassSummaryCsv);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ExportReportTest, WritesThroughALinkToTheFileItNames) {
    test::writeBytes(target("real.csv"), "old");
    if (!test::makeFileLink(target("real.csv"), target("link.csv")))
        GTEST_SKIP() << "this Windows account may not make symbolic links";
    ASSERT_TRUE(exportReport(m_store, Report::Results, utf8Of(target("link.csv"))).ok);
    EXPECT_TRUE(fs::is_symlink(target("link.csv")));
    EXPECT_EQ(fileBytes(target("real.csv")).substr(0, 3), "\xEF\xBB\xBF");
}

struct BadTargetCase {
    const char* name;
    const char* path;  // inside the output folder
    const char* reason;
};

class ExportBadTargetTest : public ExportReportTest, public ::testing::WithParamInterface<BadTargetCase> {};

TEST_P(ExportBadTargetTest, NamesTheFileAndTheReasonAndWritesNothing) {
    test::writeSmallClass(m_store);
    fs::create_directory(target("folder"));
    const std::string path = utf8Of(target(GetParam().path));

    const ExportOutcome outcome = exportReport(m_store, Report::Results, path);

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Не удалось записать файл «" + path + "»: " + GetParam().reason + ".");
    EXPECT_EQ(folderSnapshot(m_out.path()), (std::map<std::string, std::string>{{"folder", ""}}));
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
    for (const char* name : {"itog.erm", "results.csv"}) {
        const std::string path = utf8Of(m_storeDir / name);
        const ExportOutcome outcome = exportReport(m_store, Report::Results, path);
        EXPECT_FALSE(outcome.ok) << name;
        EXPECT_NE(outcome.error.find("«" + path + "»"), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(folderSnapshot(m_storeDir), before);
}

TEST_F(ExportReportTest, ADamagedStoreIsReportedWithItsFolder) {
    // Three logins but one surname: more than one interrupted registration can leave.
    m_store.replaceFile("formlogin.erm", {std::string("a"), std::string("b"), std::string("c")});
    m_store.replaceFile("formfamil.erm", {std::string("А")});

    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(target("out.csv")));

    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("«" + m_storeDir.string() + "»"), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("formlogin.erm"), std::string::npos) << outcome.error;
    EXPECT_FALSE(fs::exists(target("out.csv")));
}

}  // namespace
}  // namespace trigtest
