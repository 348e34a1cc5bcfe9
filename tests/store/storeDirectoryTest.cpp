/*
 * Checks where the default store folder lands and with which permissions. Two tests point
 * XDG_DATA_HOME at a scratch folder, call defaultStoreDirectory() and compare the returned path
 * and the mode bits. The parameterised test gives sharedStoreLocation() an older and a common
 * folder and compares the location it picks. The environment variable is shared by the whole
 * process, so a DataHome has to stay alive until the call that reads it has returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/utf8Path.h"
#include "store/storeDirectory.h"
#include "support/TempDir.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;

// Points XDG_DATA_HOME at a scratch folder for one test.
class DataHome {
public:
    explicit DataHome(const fs::path& path) {
        // The old value is copied into a string before the variable changes, since getenv's
        // pointer may not survive that change.
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_saved = old;
        test::setEnvironment("XDG_DATA_HOME", utf8Of(path));
    }
    ~DataHome() { test::setEnvironment("XDG_DATA_HOME", m_saved); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::optional<std::string> m_saved;
};

constexpr const char* noFolderModes = "Windows folders have access lists, not POSIX modes";

TEST(StoreDirectoryTest, ANewFolderIsTheOwnersAlone) {
    if (!test::filesHaveModes()) GTEST_SKIP() << noFolderModes;
    test::TempDir base;
    const DataHome home(base.path() / "data");
    fs::path dir;
    {
        // With nothing masked, the 0700 below must come from the call itself; a umask of 077 would
        // turn even a 0777 request into 0700.
        const test::Umask none(0);
        dir = defaultStoreDirectory();
    }
    EXPECT_EQ(dir, base.path() / "data" / "trigtest");
    EXPECT_EQ(test::fileMode(dir), 0700u);
}

TEST(StoreDirectoryTest, AFolderThatIsThereKeepsItsPermissions) {
    if (!test::filesHaveModes()) GTEST_SKIP() << noFolderModes;
    test::TempDir base;
    const DataHome home(base.path());
    fs::create_directory(base.path() / "trigtest");
    // A lab share the teacher opened to the students' group.
    fs::permissions(base.path() / "trigtest", static_cast<fs::perms>(02770));
    EXPECT_EQ(defaultStoreDirectory(), base.path() / "trigtest");
    // 02770 includes the set-group-ID bit, so resetting the folder to the 0700 of a new one, or
    // dropping just that bit, would show here.
    EXPECT_EQ(test::fileMode(base.path() / "trigtest"), 02770u);
}

struct SharedCase {
    const char* name;
    const char* olderContent;  // a file put in the older folder, or nullptr
    bool isFolder;
    bool olderWins;
};

class SharedStoreLocationTest : public ::testing::TestWithParam<SharedCase> {};

// An older installation's records stay where they are; anything else does not count as one.
TEST_P(SharedStoreLocationTest, OlderFolderOnlyWhenItHoldsTheProgramsFiles) {
    const SharedCase& c = GetParam();
    test::TempDir older;
    test::TempDir common;
    if (c.olderContent && c.isFolder) fs::create_directory(older.path() / c.olderContent);
    if (c.olderContent && !c.isFolder) test::writeBytes(older.path() / c.olderContent, " 1 \r\n");
    const fs::path expected = c.olderWins ? older.path() : common.path() / "trigtest";
    EXPECT_EQ(sharedStoreLocation(older.path(), common.path()), expected);
    EXPECT_TRUE(fs::is_empty(common.path())) << "nothing is created";
}

// The last row has a store file's name on a folder: the name alone does not count, so the common
// location wins.
INSTANTIATE_TEST_SUITE_P(Folders, SharedStoreLocationTest,
                         ::testing::Values(SharedCase{"Empty", nullptr, false, false},
                                           SharedCase{"AccountCounter", "kontrolk.erm", false, true},
                                           SharedCase{"ResultsLog", "itog.erm", false, true},
                                           SharedCase{"OtherFile", "notepad.exe", false, false},
                                           SharedCase{"FolderNamedLikeAStoreFile", "kol.erm", true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trigtest
