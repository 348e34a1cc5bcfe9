#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "store/storeDirectory.h"
#include "support/TempDir.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;

// Points XDG_DATA_HOME at a scratch folder for one test.
class DataHome {
public:
    explicit DataHome(const fs::path& path) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_saved = old;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() {
        if (m_saved)
            ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::optional<std::string> m_saved;
};

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(StoreDirectoryTest, ANewFolderIsTheOwnersAlone) {
    test::TempDir base;
    const DataHome home(base.path() / "data");
    const mode_t saved = ::umask(0);
    const fs::path dir = defaultStoreDirectory();
    ::umask(saved);
    EXPECT_EQ(dir, base.path() / "data" / "trigtest");
    EXPECT_EQ(modeOf(dir), 0700);
}

TEST(StoreDirectoryTest, AFolderThatIsThereKeepsItsPermissions) {
    test::TempDir base;
    const DataHome home(base.path());
    fs::create_directory(base.path() / "trigtest");
    // A lab share the teacher opened to the students' group.
    fs::permissions(base.path() / "trigtest", static_cast<fs::perms>(02770));
    EXPECT_EQ(defaultStoreDirectory(), base.path() / "trigtest");
    EXPECT_EQ(modeOf(base.path() / "trigtest"), 02770);
}

}  // namespace
}  // namespace trigtest
