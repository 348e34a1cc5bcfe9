/*
 * Checks what login and registration do with account files that are incomplete, out of step or in
 * need of a new hash. The fixture writes the counter and the four files directly, then the tests
 * go through logIn and registerUser and compare the bytes left on disk. Files that one interrupted
 * registration explains are repaired; greater damage is reported and nothing is written. The later
 * tests cover when a login may replace a password entry, and which entries it must refuse.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "loginLines.h"
#include "support/StoreFixture.h"

namespace trigtest::test {
namespace {

using files::accountFiles;

// The four account files, one list of lines each; clear-text passwords keep the rows readable.
using AccountFiles = std::array<std::vector<std::string>, 4>;

// An empty list gives an empty file, not a file with one blank line.
std::string joined(const std::vector<std::string>& values) {
    std::string bytes;
    for (const auto& value : values) bytes += value + "\r\n";
    return bytes;
}

class AccountFilesFixture : public StoreFixture {
protected:
    // Column i goes into accountFiles[i], so the lists must stand in that order: logins,
    // passwords, surnames, first names. For nullopt no counter file is written at all.
    void writeAccounts(const std::optional<std::string>& counter, const AccountFiles& columns) {
        if (counter) writeBytes(files::accountCounter, *counter);
        for (std::size_t i = 0; i < accountFiles.size(); ++i) writeBytes(accountFiles[i], joined(columns[i]));
    }
    // The cost passed here decides whether a successful login hashes the entry again, so tests of
    // that step call logIn themselves with another cost.
    LoginOutcome logInAs(const std::string& login, const std::string& password) {
        return logIn(m_store, login, password, HashCost::minimal());
    }
};

const AccountFiles annAndBob{{{"ann", "bob"}, {"pa", "pb"}, {"Аннина", "Бобов"}, {"Анна", "Боб"}}};

struct RepairCase {
    const char* name;
    std::optional<std::string> counter;  // kontrolk.erm's bytes; nullopt: no file
    AccountFiles before;
    std::vector<std::string> loginsAfter;  // after "new" registers
};

// Found by argument-dependent lookup, so that a failing case is reported by its name.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class AccountRepair : public AccountFilesFixture, public ::testing::WithParamInterface<RepairCase> {};

// The files are the truth: a counter that is lost, damaged or wrong costs no account, and only
// the tail of one interrupted registration is dropped.
TEST_P(AccountRepair, KeepsEveryCompleteAccount) {
    const RepairCase& c = GetParam();
    writeAccounts(c.counter, c.before);

    // Both logins come before any registration, so reading alone must already cope with the bad
    // counter.
    EXPECT_TRUE(logInAs("ann", "pa").openMenu);
    EXPECT_TRUE(logInAs("bob", "pb").openMenu);
    // In OneStrayLine this login and password do stand in their files, but without the names the
    // account is incomplete and must be unknown.
    EXPECT_EQ(logInAs("ghost", "boo").lines, (StatusLines{"", notFound}));

    const RegistrationOutcome outcome = registerUser("new", "pn", "Новиков", "Нил");
    ASSERT_TRUE(outcome.endProgram) << (outcome.notice ? outcome.notice->text : "");
    EXPECT_EQ(bytesOf(files::logins), joined(c.loginsAfter));
    // Registration writes the true count whatever stood there before: with three logins the file
    // holds " 3 \r\n".
    EXPECT_EQ(bytesOf(files::accountCounter), " " + std::to_string(c.loginsAfter.size()) + " \r\n");
    // Equal line counts show that the stray tail is gone from each file. In OneStrayLine the
    // logins go from three lines to two and back to three, while the surnames grow from two to
    // three.
    for (const char* file : accountFiles) EXPECT_EQ(lineCount(bytesOf(file)), c.loginsAfter.size()) << file;
    for (const auto& [login, password] : {std::pair{"ann", "pa"}, {"bob", "pb"}, {"new", "pn"}})
        EXPECT_TRUE(logInAs(login, password).openMenu) << login;
}

// Each case ends with ann, bob and new. CounterTooLarge holds a number beyond 64 bits, which has
// to be treated like any unreadable counter. CounterLower and CompleteButUncounted start from the
// same bytes: an account complete in all four files counts, even when the counter doesn't include
// it.
INSTANTIATE_TEST_SUITE_P(
    Counters, AccountRepair,
    ::testing::Values(
        RepairCase{"CounterMissing", std::nullopt, annAndBob, {"ann", "bob", "new"}},
        RepairCase{"CounterEmpty", "", annAndBob, {"ann", "bob", "new"}},
        RepairCase{"CounterLetters", "abc\r\n", annAndBob, {"ann", "bob", "new"}},
        RepairCase{"CounterTooLarge", "99999999999999999999999\r\n", annAndBob, {"ann", "bob", "new"}},
        RepairCase{"CounterLower", " 1 \r\n", annAndBob, {"ann", "bob", "new"}},
        RepairCase{"CounterHigher", " 5 \r\n", annAndBob, {"ann", "bob", "new"}},
        // A registration cut short after its login and password lines.
        RepairCase{"OneStrayLine",
                   " 2 \r\n",
                   {{{"ann", "bob", "ghost"}, {"pa", "pb", "boo"}, {"Аннина", "Бобов"}, {"Анна", "Боб"}}},
                   {"ann", "bob", "new"}},
        // A registration cut short after its last line but before its counter: it is stored.
        RepairCase{"CompleteButUncounted", " 1 \r\n", annAndBob, {"ann", "bob", "new"}}),
    caseName);

struct DamageCase {
    const char* name;
    AccountFiles files;
    const char* culprit;  // a file the notice must name
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedAccounts : public AccountFilesFixture, public ::testing::WithParamInterface<DamageCase> {};

// More than one interrupted registration can leave: nothing can say which line belongs to
// which account, so the student is told and nothing is changed.
TEST_P(DamagedAccounts, AreReportedAndLeftAsTheyAre) {
    const DamageCase& c = GetParam();
    writeAccounts(" 2 \r\n", c.files);
    // Taken before the login, so the comparison at the end covers both the login and the
    // registration.
    const auto before = m_temp.snapshot();

    const LoginOutcome login = logInAs("ann", "pa");
    EXPECT_FALSE(login.openMenu);
    ASSERT_TRUE(login.notice.has_value());
    EXPECT_NE(login.notice->text.find(c.culprit), std::string::npos) << login.notice->text;

    const RegistrationOutcome registration = registerUser("new", "pn");
    EXPECT_FALSE(registration.endProgram);
    ASSERT_TRUE(registration.notice.has_value());
    // Both ways in must report the same damage with the same words.
    EXPECT_EQ(registration.notice, login.notice);
    EXPECT_EQ(m_temp.snapshot(), before);
}

// The counter says 2 in each case, so only the files' lengths give the damage away. They differ by
// two lines, one more than in OneStrayLine above: 4 logins against 2 passwords, 0 passwords
// against 2 logins, or 0 names against 2 logins.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedAccounts,
    ::testing::Values(
        DamageCase{"TwoStrayLogins",
                   {{{"ann", "bob", "x", "y"}, {"pa", "pb"}, {"Аннина", "Бобов"}, {"Анна", "Боб"}}},
                   files::logins},
        DamageCase{"PasswordFileEmptied",
                   {{{"ann", "bob"}, {}, {"Аннина", "Бобов"}, {"Анна", "Боб"}}},
                   files::passwords},
        DamageCase{"NamesTwoShort", {{{"ann", "bob"}, {"pa", "pb"}, {}, {}}}, files::surnames}),
    caseName);

TEST_F(AccountFilesFixture, ClearTextPasswordIsHashedAtItsFirstLogin) {
    // The neighbours' entries carry blanks and a tab, to show that replacing bob's line leaves the
    // others as they are, byte for byte.
    writeAccounts(" 3 \r\n",
                  {{{"ann", "bob", "cid"}, {" pa ", "pb", "pc\t"}, {"A", "B", "C"}, {"a", "b", "c"}}});

    EXPECT_TRUE(logInAs("bob", "pb").openMenu);
    const std::string passwords = bytesOf(files::passwords);
    ASSERT_TRUE(passwords.starts_with(" pa \r\n")) << passwords;
    ASSERT_TRUE(passwords.ends_with("\r\npc\t\r\n")) << passwords;
    // Cuts out bob's entry: 6 bytes are ann's line with its line end, 5 are cid's, and 2 are the
    // line end after bob's own. The two assertions before make sure these lengths hold.
    const std::string entry = passwords.substr(6, passwords.size() - 6 - 5 - 2);
    EXPECT_TRUE(isPasswordHash(entry)) << entry;
    EXPECT_TRUE(passwordMatches(entry, "pb"));
    EXPECT_EQ(bytesOf(files::logins), "ann\r\nbob\r\ncid\r\n");

    // Still logs in, and is left alone from now on.
    EXPECT_TRUE(logInAs("bob", "pb").openMenu);
    // Another hashing would bring a new salt and so other bytes; equal bytes prove that the second
    // login wrote nothing.
    EXPECT_EQ(bytesOf(files::passwords), passwords);
    EXPECT_FALSE(logInAs("bob", "pa").openMenu);
}

// An entry may be replaced only after the password has matched; otherwise a wrong guess would
// become the new password.
TEST_F(AccountFilesFixture, WrongPasswordUpgradesNothing) {
    writeAccounts(" 1 \r\n", {{{"ann"}, {"pa"}, {"A"}, {"a"}}});
    EXPECT_FALSE(logInAs("ann", "pb").openMenu);
    EXPECT_EQ(bytesOf(files::passwords), "pa\r\n");
}

TEST_F(AccountFilesFixture, HashOfAnotherCostIsHashedAnew) {
    ASSERT_TRUE(registerUser("ann", "pa").endProgram);
    const std::string minimal = bytesOf(files::passwords);
    // One more pass with the same memory is enough to make the stored hash count as too weak.
    const HashCost stronger{HashCost::minimal().opsLimit + 1, HashCost::minimal().memLimit};

    EXPECT_TRUE(logIn(m_store, "ann", "pa", stronger).openMenu);
    const std::string upgraded = bytesOf(files::passwords);
    EXPECT_NE(upgraded, minimal);
    // The line end is cut off first, since needsRehash takes the entry alone.
    EXPECT_FALSE(needsRehash(upgraded.substr(0, upgraded.size() - 2), stronger));
    EXPECT_TRUE(logIn(m_store, "ann", "pa", stronger).openMenu);
}

TEST_F(AccountFilesFixture, StrongerHashIsKept) {
    ASSERT_TRUE(registerUser("ann", "pa").endProgram);
    const std::string minimal = bytesOf(files::passwords);
    // Half the memory asks for less than the stored hash has. Login must not lower an entry to
    // that, so the file has to stay the same.
    const HashCost weaker{HashCost::minimal().opsLimit, HashCost::minimal().memLimit / 2};

    EXPECT_TRUE(logIn(m_store, "ann", "pa", weaker).openMenu);
    EXPECT_EQ(bytesOf(files::passwords), minimal);
}

class BlankEntry : public AccountFilesFixture, public ::testing::WithParamInterface<std::string> {};

// Registration never writes an empty password; an empty entry is damage, not an open door.
TEST_P(BlankEntry, NeverMatches) {
    writeAccounts(" 1 \r\n", {{{"ann"}, {GetParam()}, {"A"}, {"a"}}});
    // The status lines show that the name was found and only the password refused.
    EXPECT_EQ(logInAs("ann", "").lines, (StatusLines{"", nameFound, notLoggedIn}));
    // Typing the very blanks that are stored must fail too, although other entries in the clear
    // are compared as text.
    EXPECT_EQ(logInAs("ann", GetParam()).lines, (StatusLines{"", nameFound, notLoggedIn}));
    // A refused login must not leave a current user behind.
    EXPECT_FALSE(hasFile(files::currentUser));
}

INSTANTIATE_TEST_SUITE_P(Entries, BlankEntry, ::testing::Values("", " ", "\t \t"));

class CostlyEntry : public AccountFilesFixture, public ::testing::WithParamInterface<std::string> {};

// An entry asking for far more work than this program ever stores is refused before hashing.
TEST_P(CostlyEntry, IsRefusedAsDamaged) {
    const std::string entry = GetParam();
    // Makes sure the entry has the form of a hash; otherwise it would be compared as plain text,
    // and the refusal would say nothing about its cost.
    ASSERT_TRUE(isPasswordHash(entry));
    EXPECT_FALSE(withinCostLimits(entry));
    writeAccounts(" 1 \r\n", {{{"ann"}, {entry}, {"A"}, {"a"}}});

    const LoginOutcome outcome = logInAs("ann", "pa");
    EXPECT_EQ(outcome.lines, (StatusLines{"", nameFound, notLoggedIn}));
    // Unlike a wrong password, this also gives a notice, and it has to name the password file.
    ASSERT_TRUE(outcome.notice.has_value());
    EXPECT_NE(outcome.notice->text.find(files::passwords), std::string::npos);
}

// The first entry asks for 4194304 KiB, that is 4 GiB of memory, and the second for 1000 passes.
// The third gives a memory figure too large for a 64-bit integer, which must count as over the
// limit and not wrap round to a small one.
INSTANTIATE_TEST_SUITE_P(
    Entries, CostlyEntry,
    ::testing::Values(
        "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA",
        "$argon2id$v=19$m=65536,t=1000,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA",
        "$argon2i$v=19$m=99999999999999999999999,t=2,p=1$c2FsdA$aGFzaA"));

// The counterpart of CostlyEntry: limits set below either of these costs would refuse accounts
// whose hashes are in order.
TEST(CostLimits, AcceptWhatThisProgramStores) {
    EXPECT_TRUE(withinCostLimits(hashPassword("pa", HashCost::minimal())));
    EXPECT_TRUE(withinCostLimits(hashPassword("pa", HashCost::interactive())));
}

}  // namespace
}  // namespace trigtest::test
