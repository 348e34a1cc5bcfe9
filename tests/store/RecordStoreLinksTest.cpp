/*
 * Tests how RecordStore treats the files it writes: links in place of store files, and the POSIX
 * modes of new and existing files. Tables of operations are crossed with tables of files or
 * sharing kinds, and each test body runs one combination on a temporary store of its own. The link
 * tests compare a second folder before and after, so a write that leaves the store is seen even if
 * the operation reports an error. Cases the system cannot set up are skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/TempStore.h"
#include "support/folderSnapshot.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;
using test::folderSnapshot;

// The file is passed in when the operation runs, so one entry serves every kind of store file.
struct WriteOperation {
    const char* name;
    std::function<void(RecordStore&, const char* file)> run;
};

// ReadCounter belongs among the writes because it creates a missing counter file, as the mode
// tests below rely on.
const WriteOperation writeOperations[] = {
    {"EnsureFileExists", [](RecordStore& s, const char* f) { s.ensureFileExists(f); }},
    {"AppendValue", [](RecordStore& s, const char* f) { s.appendValue(f, "ann"); }},
    {"AppendValues",
     [](RecordStore& s, const char* f) {
         s.appendValues(f, {std::string("ann"), 5LL});
     }},
    {"ReadCounter", [](RecordStore& s, const char* f) { s.readCounter(f); }},
    {"ReplaceFile", [](RecordStore& s, const char* f) { s.replaceFile(f, {std::string("ann")}); }},
    {"KeepFirstValues", [](RecordStore& s, const char* f) { s.keepFirstValues(f, 1); }},
    {"ReplaceValue", [](RecordStore& s, const char* f) { s.replaceValue(f, 1, std::string("ann")); }},
};

// One store file of each kind: a counter, an account file, the seat's login, the results log.
const char* const linkedFiles[] = {files::resultCounter, files::logins, files::currentUser, files::results};

using LinkCase = std::tuple<const char*, WriteOperation, bool>;

class SymlinkTest : public ::testing::TestWithParam<LinkCase> {
protected:
    test::TempStore m_temp;
    test::TempDir m_outside;
    // Bound from m_temp, so it has to be declared after it.
    RecordStore& m_store = m_temp.store();
};

// Runs 4 files by 7 operations by 2 states of the target, 56 cases. Each operation must throw a
// StoreError naming the store file and the reason, leave the outside folder as it was, and leave
// the link in place.
TEST_P(SymlinkTest, AStoreFileThatIsALinkIsNeverWrittenThrough) {
    const auto& [file, operation, targetExists] = GetParam();
    const fs::path target = m_outside.path() / "target.txt";
    // Without a target the link dangles, and a write through it would create target.txt outside
    // the store; the snapshot would then show a new file. The content starts with a number, so it
    // can also be read as a counter.
    if (targetExists) test::writeBytes(target, " 4 \r\nb\r\nc\r\n");
    const fs::path link = m_temp.directory() / file;
    if (!test::makeFileLink(target, link)) GTEST_SKIP() << "this Windows account may not make symbolic links";
    // Taken after the target is written, so the comparison covers only what the operation does.
    const auto outsideBefore = folderSnapshot(m_outside.path());

    try {
        operation.run(m_store, file);
        FAIL() << "wrote through the link";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_EQ(e.reason(), "это символьная ссылка");
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos);
    }
    EXPECT_EQ(folderSnapshot(m_outside.path()), outsideBefore);
    // An operation that swapped the link for an ordinary file would leave the outside folder
    // untouched too, so the link itself is looked at.
    EXPECT_TRUE(fs::is_symlink(link));
}

INSTANTIATE_TEST_SUITE_P(FilesAndOperations, SymlinkTest,
                         ::testing::Combine(::testing::ValuesIn(linkedFiles),
                                            ::testing::ValuesIn(writeOperations), ::testing::Bool()),
                         [](const auto& row) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the file name is cut at its first dot: a file x.txt with
                             // AppendValue and no target gives "x_AppendValue_Dangling".
                             std::string name = std::get<0>(row.param);
                             name = name.substr(0, name.find('.'));
                             return name + "_" + std::get<1>(row.param).name +
                                    (std::get<2>(row.param) ? "_Target" : "_Dangling");
                         });

// The Windows counterpart: a junction in place of a store file leads into another folder, and
// nothing may be written or read through it.
class JunctionTest : public ::testing::TestWithParam<std::tuple<const char*, WriteOperation>> {
protected:
    test::TempStore m_temp;
    test::TempDir m_outside;
    // Depends on m_temp being initialised first, so the order of these members matters.
    RecordStore& m_store = m_temp.store();
};

// A junction leads to a folder, so the outside folder itself stands where the store file should
// be. There is no dangling variant here, which leaves 4 by 7, or 28 cases. The refusal must carry
// the same reason as for a symbolic link.
TEST_P(JunctionTest, AStoreFileThatIsAJunctionIsRefused) {
    const auto& [file, operation] = GetParam();
    test::writeBytes(m_outside.path() / "target.txt", " 4 \r\nb\r\n");
    if (!test::makeJunction(m_outside.path(), m_temp.directory() / file))
        GTEST_SKIP() << "this system makes no junctions (they are Windows' own, SymlinkTest stands for them "
                        "on POSIX; wine has no reparse points)";
    const auto outsideBefore = folderSnapshot(m_outside.path());

    try {
        operation.run(m_store, file);
        FAIL() << "went through the junction";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_EQ(e.reason(), "это символьная ссылка");
    }
    EXPECT_EQ(folderSnapshot(m_outside.path()), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(FilesAndOperations, JunctionTest,
                         ::testing::Combine(::testing::ValuesIn(linkedFiles),
                                            ::testing::ValuesIn(writeOperations)),
                         [](const auto& row) {
                             // Cut at the dot for the same reason as the symbolic link names.
                             std::string name = std::get<0>(row.param);
                             return name.substr(0, name.find('.')) + "_" + std::get<1>(row.param).name;
                         });

constexpr const char* noFileModes = "Windows files have access lists, not POSIX modes";

// Here the entry names its file itself, since the lock operations take no file name and create the
// store's lock file.
struct CreatingOperation {
    const char* name;
    const char* file;
    std::function<void(RecordStore&)> run;
};

// Whether the store is the per-user default folder (its files for the owner alone), and the
// mode its new files get whatever the umask.
struct Sharing {
    const char* name;
    bool ownerOnly;
    unsigned mode;
};

// 0660 lets owner and group read and write; 0600 keeps the group out.
const Sharing sharings[] = {{"Lab", false, 0660}, {"PerUser", true, 0600}};

class NewFileModeTest : public ::testing::TestWithParam<std::tuple<CreatingOperation, Sharing>> {};

// Covers 8 operations with 2 kinds of sharing, and runs each of the 16 cases under two umasks.
TEST_P(NewFileModeTest, NewFilesAreForTheOwnerAndTheGroupOrTheOwnerAlone) {
    if (!test::filesHaveModes()) GTEST_SKIP() << noFileModes;
    const auto& [operation, sharing] = GetParam();
    // The modes must not depend on the umask.
    for (const unsigned mask : {077U, 0U}) {
        // A umask of 077 would cut 0660 down to 0600 if the store left the mode to file creation
        // alone. A umask of 0 removes nothing, so a file created with too wide a mode would show.
        // The new TempStore in each pass makes sure the file is created again and not found from
        // the pass before.
        const test::Umask umask(mask);
        test::TempStore temp;
        // Has to be set before the operation, because the mode is decided when the file is
        // created.
        temp.store().setOwnerOnlyFiles(sharing.ownerOnly);
        operation.run(temp.store());
        EXPECT_EQ(test::fileMode(temp.directory() / operation.file), sharing.mode) << "umask " << mask;
    }
}

// Both lock operations are listed because either may be the first to create the lock file.
const CreatingOperation creatingOperations[] = {
    CreatingOperation{"EnsureFileExists", files::logins,
                      [](RecordStore& s) { s.ensureFileExists(files::logins); }},
    CreatingOperation{"AppendValue", files::results,
                      [](RecordStore& s) { s.appendValue(files::results, "ann"); }},
    CreatingOperation{"AppendValues", files::results,
                      [](RecordStore& s) {
                          s.appendValues(files::results, {std::string("ann"), 5LL});
                      }},
    CreatingOperation{"ReadCounter", files::resultCounter,
                      [](RecordStore& s) { s.readCounter(files::resultCounter); }},
    CreatingOperation{"ReplaceFile", files::currentUser,
                      [](RecordStore& s) { s.replaceFile(files::currentUser, {std::string("ann")}); }},
    CreatingOperation{"RewriteCounter", files::accountCounter,
                      [](RecordStore& s) { s.rewriteCounter(files::accountCounter, 3); }},
    CreatingOperation{"SharedLockFile", RecordStore::lockFileName, [](RecordStore& s) { s.lockShared(); }},
    CreatingOperation{"ExclusiveLockFile", RecordStore::lockFileName,
                      [](RecordStore& s) { s.lockExclusive(); }}};

INSTANTIATE_TEST_SUITE_P(Operations, NewFileModeTest,
                         ::testing::Combine(::testing::ValuesIn(creatingOperations),
                                            ::testing::ValuesIn(sharings)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" +
                                    std::get<1>(row.param).name;
                         });

// The mode rule above is for new files; a file that is already there must keep what it has. 0640
// is used because it differs from both 0660 and 0600, so a store that applied either of its own
// modes would be caught.
TEST(ExistingFileModeTest, WritingKeepsTheModeOfAFileThatIsThere) {
    if (!test::filesHaveModes()) GTEST_SKIP() << noFileModes;
    test::TempStore temp;
    RecordStore& store = temp.store();
    const std::filesystem::path& dir = temp.directory();
    for (const char* file : {files::results, files::resultCounter, files::logins}) {
        test::writeBytes(dir / file, " 1 \r\n");
        fs::permissions(dir / file, static_cast<fs::perms>(0640));
    }
    // Three kinds of access, one for each prepared file: adding a value, reading a counter, and
    // cutting a file down to no values. A rewrite that put a new file in place of the old one
    // would have to carry the mode over.
    store.appendValue(files::results, "ann");
    store.readCounter(files::resultCounter);
    store.keepFirstValues(files::logins, 0);
    for (const char* file : {files::results, files::resultCounter, files::logins})
        EXPECT_EQ(test::fileMode(dir / file), 0640u) << file;
}

}  // namespace
}  // namespace trigtest
