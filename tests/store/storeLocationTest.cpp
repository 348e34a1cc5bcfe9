/*
 * Checks how a store folder is chosen and what is reported when it cannot be used. The precedence
 * tests compare paths only and touch no disk. The folder tests prepare a scratch folder in a given
 * state, ask storeDirectoryProblem() about it as an ordinary user, and then verify that asking
 * neither created nor altered anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "store/storeLocation.h"
#include "support/StoreFixture.h"
#include "support/TempDir.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

using Value = std::optional<std::string>;

struct PrecedenceCase {
    const char* name;
    Value option;
    Value environment;
    Value settings;
    StoreChoice expected;
};

// Expected only where the option, environment and settings all name nothing.
const std::filesystem::path fallback = "/home/u/.local/share/trigtest";

class StorePrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(StorePrecedenceTest, FirstNamedPlaceWins) {
    const PrecedenceCase& c = GetParam();
    EXPECT_EQ(chooseStoreDirectory(c.option, c.environment, c.settings, fallback), c.expected);
}

// Each row gives option, environment, settings and the expected choice. An empty string counts
// like an absent value: in EmptyOptionNamesNothing the option "" falls through to /opt/env, and
// the reported source is Environment with it.
INSTANTIATE_TEST_SUITE_P(
    Places, StorePrecedenceTest,
    ::testing::Values(
        PrecedenceCase{"AllThree", "/opt/cli", "/opt/env", "/mnt/lab", {"/opt/cli", StoreSource::Option}},
        PrecedenceCase{"OptionOverSettings", "/opt/cli", {}, "/mnt/lab", {"/opt/cli", StoreSource::Option}},
        PrecedenceCase{
            "EnvironmentOverSettings", {}, "/opt/env", "/mnt/lab", {"/opt/env", StoreSource::Environment}},
        PrecedenceCase{"SettingsAlone", {}, {}, "/mnt/lab", {"/mnt/lab", StoreSource::Settings}},
        PrecedenceCase{"Nothing", {}, {}, {}, {fallback, StoreSource::Default}},
        PrecedenceCase{
            "EmptyEnvironmentNamesNothing", {}, "", "/mnt/lab", {"/mnt/lab", StoreSource::Settings}},
        PrecedenceCase{"EmptyOptionNamesNothing", "", "/opt/env", {}, {"/opt/env", StoreSource::Environment}},
        PrecedenceCase{"EmptySettingsNamesNothing", {}, {}, "", {fallback, StoreSource::Default}},
        PrecedenceCase{"RelativeKeptAsGiven", "lab/store", {}, {}, {"lab/store", StoreSource::Option}}),
    test::caseName);

// The problem a process without root's override sees: root may write anywhere.
std::optional<std::string> problemForOrdinaryUser(const std::filesystem::path& dir, StoreAccess access) {
    // Only a string comes back from the ordinary user's run, so the optional is packed into one:
    // empty means no problem, and a leading "!" marks a problem even if its text were empty. The
    // caller strips that one character again.
    const std::string text = test::runAsOrdinaryUser([&] {
        const auto problem = storeDirectoryProblem(dir, access);
        return problem ? "!" + *problem : std::string();
    });
    if (text.empty()) return std::nullopt;
    return text.substr(1);
}

enum class Prepare { Nothing, Folder, File, ReadOnlyFolder, NoAccessFolder };

struct ProblemCase {
    const char* name;
    Prepare prepare;
    StoreAccess access;
    std::optional<std::string> expected;
};

class StoreFolderProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(StoreFolderProblemTest, NamesTheReasonAndChangesNothing) {
    const ProblemCase& c = GetParam();
    // The missing folder and the plain file need no mode bits, so those rows still run where files
    // have no modes.
    if (!test::filesHaveModes() && c.prepare != Prepare::Nothing && c.prepare != Prepare::File)
        GTEST_SKIP() << "Windows folders have access lists, not POSIX modes";
    test::TempDir temp;
    // Others may enter the test's folder, so the unprivileged child can reach the one inside.
    std::filesystem::permissions(temp.path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path dir = temp.path() / "store";
    // Zero means no folder is made, which skips both the creation and the mode checks further
    // down.
    unsigned mode = 0;
    switch (c.prepare) {
        case Prepare::Nothing:
            break;
        case Prepare::File:
            test::writeBytes(dir, "not a folder");
            break;
        case Prepare::Folder:
            mode = 0777;
            break;
        case Prepare::ReadOnlyFolder:
            // Everyone may list and enter, but not write: a problem for ReadWrite and none for
            // Read.
            mode = 0555;
            break;
        case Prepare::NoAccessFolder:
            // Write and enter without read, so the folder cannot be listed.
            mode = 0333;
            break;
    }
    if (mode != 0) {
        std::filesystem::create_directory(dir);
        // Set explicitly because the mode given at creation passes through the umask; with 022, a
        // wanted 0777 would end as 0755.
        test::setFileMode(dir, mode);
    }

    EXPECT_EQ(problemForOrdinaryUser(dir, c.access), c.expected);

    // A missing folder must still be missing afterwards: the check reports it and does not create
    // it.
    EXPECT_EQ(std::filesystem::exists(dir), c.prepare != Prepare::Nothing);
    if (mode != 0) {
        EXPECT_EQ(test::fileMode(dir), mode);
        EXPECT_TRUE(std::filesystem::is_empty(dir));
        // Gives the owner full access again, since removing a tree without root means listing its
        // folders, which 0333 forbids.
        test::setFileMode(dir, 0700);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StoreFolderProblemTest,
    ::testing::Values(
        ProblemCase{"Missing", Prepare::Nothing, StoreAccess::ReadWrite, "папка не существует"},
        ProblemCase{"MissingForReading", Prepare::Nothing, StoreAccess::Read, "папка не существует"},
        ProblemCase{"AFile", Prepare::File, StoreAccess::ReadWrite, "это не папка, а файл"},
        ProblemCase{"NotWritable", Prepare::ReadOnlyFolder, StoreAccess::ReadWrite,
                    "нет права записывать в эту папку"},
        ProblemCase{"NotWritableIsFineForReading", Prepare::ReadOnlyFolder, StoreAccess::Read, std::nullopt},
        ProblemCase{"NotReadable", Prepare::NoAccessFolder, StoreAccess::Read, "нет права читать эту папку"},
        ProblemCase{"SharedFolder", Prepare::Folder, StoreAccess::ReadWrite, std::nullopt}),
    test::caseName);

}  // namespace
}  // namespace trigtest
