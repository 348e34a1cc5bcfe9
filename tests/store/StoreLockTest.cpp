/*
 * Checks how several copies of the program share one store folder through its lock file, with
 * several RecordStore objects in one process standing for the copies. Most tests let one store
 * hold a lock, shared or exclusive, and ask another for one, then look at the answer and at what
 * is in the folder. The order in which waiting readers and writers get in is tested a level lower,
 * on platform::LockFile, as scripts of single attempts. The rest deals with temporaries left by a
 * crash: the first exclusive lock of a store removes them, and the seat's own folder can also be
 * cleaned without a lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/TempStore.h"
#include "support/folderSnapshot.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives bare names in a sorted set, because a directory is listed in no particular order.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Two copies of the program on one folder: every store object stands for one of them.
class StoreLockTest : public ::testing::Test {
protected:
    // With no time to wait, a refusal comes at once as an error and the tests stay fast. Tests
    // that are about waiting set a longer time themselves.
    StoreLockTest() {
        m_other.setLockTimeout(0ms);
        m_second.setLockTimeout(0ms);
    }

    // Whether the other copy gets the lock right now.
    bool otherGets(bool exclusive) {
        // The lock is let go again on return, so asking leaves nothing held. An error other than
        // Busy fails the test, although the answer is still false.
        try {
            const StoreLock lock = exclusive ? m_other.lockExclusive() : m_other.lockShared();
            return true;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::Busy);
            return false;
        }
    }

    test::TempStore m_temp;
    RecordStore& m_store = m_temp.store();
    // The stores share one process, so the lock has to belong to the open file. Classic POSIX
    // record locks belong to the process, and these objects would never keep each other out.
    RecordStore m_other{m_temp.directory()};
    RecordStore m_second{m_temp.directory()};
};

struct Conflict {
    const char* name;
    bool heldExclusive;
    bool askedExclusive;
    bool granted;
};

class LockConflictTest : public StoreLockTest, public ::testing::WithParamInterface<Conflict> {};

TEST_P(LockConflictTest, OnlySharedLocksGoTogether) {
    const Conflict& c = GetParam();
    {
        // Held in a block of its own, so that it is released before the same question is asked
        // again at the end. A refusal that lasted beyond the holder would show there.
        const StoreLock held = c.heldExclusive ? m_store.lockExclusive() : m_store.lockShared();
        EXPECT_EQ(otherGets(c.askedExclusive), c.granted);
        if (!c.heldExclusive) {
            // A second reader does not change the answer.
            const StoreLock alsoHeld = m_second.lockShared();
            // With two readers inside, another reader still gets in and a writer still does not.
            EXPECT_EQ(otherGets(c.askedExclusive), c.granted);
        }
    }
    EXPECT_TRUE(otherGets(c.askedExclusive)) << "not released";
}

INSTANTIATE_TEST_SUITE_P(Modes, LockConflictTest,
                         ::testing::Values(Conflict{"SharedThenShared", false, false, true},
                                           Conflict{"SharedThenExclusive", false, true, false},
                                           Conflict{"ExclusiveThenShared", true, false, false},
                                           Conflict{"ExclusiveThenExclusive", true, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoreLockTest, BusyAfterTheTimeoutAndNothingChanged) {
    test::writeBytes(m_temp.directory() / files::resultCounter, " 3 \r\n");
    // A leftover that an exclusive lock would clean up, put here to show that a refused one does
    // not.
    test::writeBytes(m_temp.directory() / ".kol.erm.trigtest-tmp-a1B2c3", " 4 \r\n");
    // Taken before the snapshot, because locking creates the lock file, which would otherwise
    // count as a change.
    const StoreLock reader = m_store.lockShared();
    const auto before = test::folderSnapshot(m_temp.directory());

    m_other.setLockTimeout(150ms);
    // The steady clock does not jump when the system time is set, so the measured wait can be
    // trusted against the 150 ms.
    const auto start = std::chrono::steady_clock::now();
    try {
        const StoreLock lock = m_other.lockExclusive();
        FAIL() << "got the lock";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Busy);
        // Here the notice for the user is checked as well, since being busy is an ordinary event
        // that passes: it names the cause and suggests another try.
        EXPECT_EQ(storeFailureNotice(e).text,
                  "Файлы программы заняты другой копией программы. Попробуйте ещё раз.");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms) << "gave up without waiting";
    // The leftover is still there: a refused exclusive lock does not clean up either.
    EXPECT_EQ(test::folderSnapshot(m_temp.directory()), before);
}

TEST_F(StoreLockTest, AWaitingLockIsGrantedOnceTheHolderLetsGo) {
    // The optional lets the lock go at a chosen moment, through reset, and not at the end of the
    // scope.
    std::optional<StoreLock> held(m_store.lockExclusive());
    // An upper bound for a slow machine and not the expected wait: the lock should come soon after
    // the reset.
    m_other.setLockTimeout(5s);
    // A plain bool will do, because it is read after join, which orders the thread's write before
    // the read.
    bool granted = false;
    std::thread waiter([&] {
        const StoreLock lock = m_other.lockExclusive();
        granted = true;
    });
    // The thread may ask before or after this line. Both orders must end with the lock granted, so
    // the test needs no sleep.
    held.reset();
    waiter.join();
    EXPECT_TRUE(granted);
}

TEST_F(StoreLockTest, NestedLocksShareTheOuterOne) {
    {
        const StoreLock outer = m_store.lockExclusive();
        {
            // The same store asks again while it holds the lock. Were this treated like a request
            // from another copy, the store would wait for itself until the timeout. A shared
            // request within an exclusive lock is fine too.
            const StoreLock inner = m_store.lockExclusive();
            const StoreLock innerShared = m_store.lockShared();
        }
        // Asks for a shared lock, the easier one to get: if even that is refused, the outer lock
        // is still exclusive.
        EXPECT_FALSE(otherGets(false)) << "the inner lock released the outer one";
    }
    EXPECT_TRUE(otherGets(true));

    {
        const StoreLock outer = m_store.lockShared();
        // A shared lock cannot be raised to an exclusive one. This is a mistake in the calling
        // code and no busy folder, hence logic_error and not StoreError. Whoever may need to write
        // must ask for the exclusive lock from the start.
        EXPECT_THROW(m_store.lockExclusive(), std::logic_error);
        const StoreLock inner = m_store.lockShared();
        // The outer lock has survived the refused request, and it is still shared: a reader gets
        // in and a writer does not.
        EXPECT_TRUE(otherGets(false));
        EXPECT_FALSE(otherGets(true));
    }
    EXPECT_TRUE(otherGets(true));
}

TEST_F(StoreLockTest, TheLockFileIsTheOnlyFileItMakes) {
    { const StoreLock lock = m_store.lockShared(); }
    { const StoreLock lock = m_store.lockExclusive(); }
    // The lock file stays after the release and stays empty. Both kinds of lock use the same file.
    EXPECT_EQ(namesIn(m_temp.directory()), std::set<std::string>{RecordStore::lockFileName});
    EXPECT_EQ(test::fileBytes(m_temp.directory() / RecordStore::lockFileName), "");
}

TEST_F(StoreLockTest, ADeletedLockFileDoesNotLetTwoCopiesIn) {
    { const StoreLock lock = m_store.lockExclusive(); }
    // Somebody tidies the folder while the first copy keeps the old file open.
    if (test::onWindows()) {
        // Windows refuses: the copy keeps it open without leave to delete it.
        std::error_code ec;
        // The overload with an error code is used, because failing is the expected outcome here
        // and must not throw.
        fs::remove(m_temp.directory() / RecordStore::lockFileName, ec);
        EXPECT_TRUE(ec);
        ASSERT_TRUE(fs::exists(m_temp.directory() / RecordStore::lockFileName));
    } else {
        // On POSIX just the name goes. The first store keeps the old file open, and the second one
        // will create a new file under the same name.
        fs::remove(m_temp.directory() / RecordStore::lockFileName);
    }
    const StoreLock lock = m_other.lockExclusive();
    m_store.setLockTimeout(0ms);
    // A lock on the old, nameless file would be granted at once, and both copies would believe
    // they are alone. The first store therefore has to notice that the name now leads to another
    // file and compete for that one.
    EXPECT_THROW(m_store.lockExclusive(), StoreError);
}

TEST_F(StoreLockTest, ALockFileThatIsASymbolicLinkIsRefused) {
    // The link leads to a name in another folder that does not exist yet. Opening through it would
    // create the file there, so the empty folder at the end proves that the link was not followed.
    test::TempDir outside;
    if (!test::makeFileLink(outside.path() / "elsewhere", m_temp.directory() / RecordStore::lockFileName))
        GTEST_SKIP() << "this Windows account may not make symbolic links";
    try {
        const StoreLock lock = m_store.lockShared();
        FAIL() << "locked through the link";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), RecordStore::lockFileName);
        EXPECT_EQ(e.reason(), "это символьная ссылка");
    }
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

// The order of turns, step by step: each copy is an open lock file asked once per step, as a
// copy asks at each round of its wait, so nothing here depends on timing.
enum class Ask { Read, Write, Leave, GiveUp };

// One move in a script. The answer matters for Read and Write alone, so steps that leave or give
// up omit it.
struct Step {
    char copy;  // 'a' .. 'd'
    Ask ask;
    platform::LockFile::Attempt answer = platform::LockFile::Attempt::Locked;
};

// The steps run strictly in the order given, and each one depends on the state left by those
// before.
struct Turns {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Turns& c, std::ostream* os) { *os << c.name; }

class TurnsTest : public ::testing::TestWithParam<Turns> {};

TEST_P(TurnsTest, CopiesGetInInTheirTurn) {
    test::TempDir folder;
    const fs::path path = folder.path() / RecordStore::lockFileName;
    // Every copy opens the same file for itself. The indexing here creates the entries, while the
    // later at() would throw on a letter that was never opened.
    std::map<char, platform::LockFile> copies;
    for (char copy : {'a', 'b', 'c', 'd'})
        ASSERT_FALSE(copies[copy].open(path, true, platform::FileSharing::OwnerOnly));
    const std::vector<Step>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        platform::LockFile& lockFile = copies.at(steps[i].copy);
        // Fresh for each step, so an error cannot be carried over from an earlier one.
        platform::FsError error;
        switch (steps[i].ask) {
            case Ask::Read:
            case Ask::Write: {
                const platform::LockFile::Attempt answer =
                    lockFile.tryLock(steps[i].ask == Ask::Write, error);
                // Being kept out is a normal answer and not an error, so the error must be empty
                // in both cases. The message counts steps from 1.
                EXPECT_EQ(answer, steps[i].answer) << "step " << i + 1 << ", copy " << steps[i].copy;
                EXPECT_FALSE(error) << error.reason;
                break;
            }
            case Ask::Leave:
                EXPECT_TRUE(lockFile.unlock()) << "step " << i + 1;
                break;
            case Ask::GiveUp:
                // Ends a wait without ever having had the lock, whereas Leave gives back one that
                // was granted.
                lockFile.giveUp();
                break;
        }
    }
}

// Short names that keep the scripts below readable as tables: in for an attempt that gets the
// lock, out for one that is refused and goes on waiting.
constexpr auto in = platform::LockFile::Attempt::Locked;
constexpr auto out = platform::LockFile::Attempt::Held;

// A refused attempt leaves a mark that later attempts respect. In the first script c could share
// with a, but b is waiting to write, so c is refused until b has been in and left. In the second
// the lock is free once a leaves, yet both writers are refused until the waiting reader b has had
// its turn. The last two scripts show that giving up takes the mark away.
INSTANTIATE_TEST_SUITE_P(
    Orders, TurnsTest,
    ::testing::Values(
        // The writer's wait keeps a new reader out, though only readers are inside.
        Turns{"NewReadersWaitBehindAWaitingWriter",
              {{'a', Ask::Read, in},
               {'b', Ask::Write, out},
               {'c', Ask::Read, out},
               {'a', Ask::Leave},
               {'b', Ask::Write, in},
               {'b', Ask::Leave},
               {'c', Ask::Read, in}}},
        Turns{"ReadersThatWaitedGoBeforeTheNextWriter",
              {{'a', Ask::Write, in},
               {'b', Ask::Read, out},
               {'a', Ask::Leave},
               {'a', Ask::Write, out},
               {'c', Ask::Write, out},
               // Nobody holds the turnstile: a reader that has not waited is not held back.
               {'d', Ask::Read, in},
               {'d', Ask::Leave},
               {'b', Ask::Read, in},
               {'b', Ask::Leave},
               {'a', Ask::Write, in}}},
        Turns{"AWriterThatGivesUpHoldsNobodyBack",
              {{'a', Ask::Read, in},
               {'b', Ask::Write, out},
               {'b', Ask::GiveUp},
               {'c', Ask::Read, in},
               {'a', Ask::Leave},
               {'c', Ask::Leave},
               {'a', Ask::Write, in}}},
        Turns{"AReaderThatGivesUpHoldsNobodyBack",
              {{'a', Ask::Write, in},
               {'b', Ask::Read, out},
               {'b', Ask::GiveUp},
               {'a', Ask::Leave},
               {'a', Ask::Write, in}}}),
    [](const auto& row) { return std::string(row.param.name); });

// A file name and whether the first exclusive lock should remove it.
struct Leftover {
    const char* name;
    const char* file;
    bool removed;
};

class LeftoverTest : public StoreLockTest, public ::testing::WithParamInterface<Leftover> {};

TEST_P(LeftoverTest, OnlyTheExclusiveLockRemovesTemporariesOfStoreFiles) {
    const fs::path path = m_temp.directory() / GetParam().file;
    // The shared lock is tried first, since the exclusive one may remove the file and leave
    // nothing to check. Readers may be several at once, so none of them may clean up.
    test::writeBytes(path, " 7 \r\n");
    { const StoreLock lock = m_store.lockShared(); }
    EXPECT_TRUE(fs::exists(path)) << "removed under a shared lock";
    { const StoreLock lock = m_store.lockExclusive(); }
    EXPECT_EQ(!fs::exists(path), GetParam().removed);
}

// A name is removed when it is a dot, the full name of a store file, the program's marker and
// exactly six letters or digits. Each row that is kept breaks one part of this, so that a person's
// own files are left alone: .kol.erm.backup has no marker, and a1B2c is one character short.
INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverTest,
    ::testing::Values(Leftover{"Counter", ".kol.erm.trigtest-tmp-a1B2c3", true},
                      Leftover{"AccountCounter", ".kontrolk.erm.trigtest-tmp-XyZ789", true},
                      Leftover{"Logins", ".formlogin.erm.trigtest-tmp-000000", true},
                      Leftover{"Passwords", ".formpassw.erm.trigtest-tmp-QWERTY", true},
                      Leftover{"Surnames", ".formfamil.erm.trigtest-tmp-abcdef", true},
                      Leftover{"FirstNames", ".formimja.erm.trigtest-tmp-a1b2c3", true},
                      Leftover{"CurrentUser", ".fam.erm.trigtest-tmp-zzzzzz", true},
                      Leftover{"ResultsLog", ".itog.erm.trigtest-tmp-Ab0Cd1", true},
                      // A person's own copy, named as people name them.
                      Leftover{"UsersBackup", ".kol.erm.backup", false},
                      Leftover{"SixLettersOnly", ".kol.erm.a1B2c3", false},
                      Leftover{"FiveCharacters", ".kol.erm.trigtest-tmp-a1B2c", false},
                      Leftover{"SevenCharacters", ".kol.erm.trigtest-tmp-a1B2c3d", false},
                      Leftover{"NoLeadingDot", "kol.erm.trigtest-tmp-a1B2c3", false},
                      Leftover{"OtherFile", ".notes.erm.trigtest-tmp-a1B2c3", false},
                      Leftover{"LockFile", ".trigtest.lock.trigtest-tmp-a1B2c3", false},
                      Leftover{"StoreFileItself", "kol.erm", false},
                      Leftover{"PrefixOfAName", ".kol.er.trigtest-tmp-a1B2c3", false}),
    [](const auto& row) { return std::string(row.param.name); });

// Listing the folder costs as much as there are files in it, whatever they are: one look per
// copy, at its first exclusive lock; a leftover of a later crash waits for the next copy.
TEST_F(StoreLockTest, EachCopyLooksForLeftoversOnce) {
    const fs::path leftover = m_temp.directory() / ".kol.erm.trigtest-tmp-a1B2c3";
    { const StoreLock lock = m_store.lockExclusive(); }
    // Written after the first exclusive lock, when this store has already done its one look.
    test::writeBytes(leftover, " 7 \r\n");
    { const StoreLock lock = m_store.lockExclusive(); }
    EXPECT_TRUE(fs::exists(leftover)) << "the same copy listed the folder again";

    // A new object stands for the next start of the program, which has its own look still to come.
    RecordStore nextCopy(m_temp.directory());
    { const StoreLock lock = nextCopy.lockExclusive(); }
    EXPECT_FALSE(fs::exists(leftover));
}

// A seat that died in the middle of a login left its temporary in its own folder; its next
// start takes it away, without the store's lock and without touching the store folder.
TEST_F(StoreLockTest, TheSeatsNextStartRemovesItsLeftovers) {
    test::TempDir seat;
    // The seat's folder holds fam.erm for this seat and lies apart from the shared store folder.
    m_store.setSeatDirectory(seat.path());
    test::writeBytes(seat.path() / ".fam.erm.trigtest-tmp-a1B2c3", "ann\r\n");
    test::writeBytes(seat.path() / ".fam.erm.notes", "mine\r\n");
    test::writeBytes(seat.path() / "fam.erm", "bob\r\n");
    // Another copy holds the store busy: the seat's own folder is no business of its.
    const StoreLock other = m_other.lockExclusive();
    // Written after the other copy has taken its lock, because that first exclusive lock would
    // have removed it.
    test::writeBytes(m_temp.directory() / ".kol.erm.trigtest-tmp-a1B2c3", " 4 \r\n");

    // Must return although the store is locked exclusively by another copy. If this call asked for
    // the lock, it would have to wait and then fail.
    m_store.removeSeatLeftovers();

    // Just the temporary is gone. The note lacks the marker and fam.erm is the real file. No lock
    // file has appeared in the seat's folder either.
    EXPECT_EQ(namesIn(seat.path()), (std::set<std::string>{".fam.erm.notes", "fam.erm"}));
    EXPECT_TRUE(fs::exists(m_temp.directory() / ".kol.erm.trigtest-tmp-a1B2c3"));
}

TEST_F(StoreLockTest, LeftoversOfTheSeatFolderGoToo) {
    test::TempDir seat;
    // Set before the first exclusive lock, since the store looks for leftovers once and would
    // otherwise not know of this folder.
    m_store.setSeatDirectory(seat.path());
    test::writeBytes(seat.path() / ".fam.erm.trigtest-tmp-a1B2c3", "ann\r\n");
    test::writeBytes(seat.path() / "fam.erm", "bob\r\n");
    { const StoreLock lock = m_store.lockExclusive(); }
    // The same lock that cleans the store folder covers the seat's folder, and the lock file
    // itself is not made there.
    EXPECT_EQ(namesIn(seat.path()), std::set<std::string>{"fam.erm"});
}

}  // namespace
}  // namespace trigtest
