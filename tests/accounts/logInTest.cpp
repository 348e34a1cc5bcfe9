/*
 * Checks logging in and out against the files of a store that the fixture provides. The tests put
 * accounts there, either through registerUser or as raw bytes, then call logIn or logOut on the
 * shared m_store and compare both the returned outcome and the bytes left in the files. The
 * current-user file ties them together: a success writes it, a failed attempt must leave it as it
 * was and logOut removes it. A fault hook makes store operations throw where a notice is expected.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "accounts/logIn.h"
#include "loginLines.h"
#include "support/StoreFixture.h"

namespace trigtest::test {
namespace {


// Windows-1251 bytes.
const std::string ivanovCp1251 = "\xC8\xE2\xE0\xED\xEE\xE2";    // Иванов
const std::string passwordCp1251 = "\xEF\xE0\xF0\xEE\xEB\xFC";  // пароль
const std::string petrCp1251 = "\xCF\xB8\xF2\xF0";              // Пётр

// One attempt and all that it must leave behind. A non-empty currentUserBytes also stands for
// success: the test derives the expected openMenu and the file's existence from it, so a failing
// case must keep it empty.
struct LoginCase {
    const char* name;
    std::string login;
    std::string password;
    StatusLines lines;
    std::string currentUserBytes;  // empty: no fam.erm

    friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

// Two accounts registered through the program itself, so their passwords are hashed.
class LoginAttempt : public StoreFixture, public ::testing::WithParamInterface<LoginCase> {
protected:
    // A fatal assertion here keeps the test body from running, so a broken registration is not
    // reported as a login failure.
    void SetUp() override {
        ASSERT_TRUE(registerUser("ivan", "secret1").endProgram);
        ASSERT_TRUE(registerUser("Пётр", "пароль2", "Петров", "Пётр").endProgram);
    }
};

TEST_P(LoginAttempt, PrintsItsOutcomeAndRecordsOnlyASuccess) {
    const LoginCase& c = GetParam();
    const LoginOutcome outcome = logIn(m_store, c.login, c.password, HashCost::minimal());

    EXPECT_EQ(outcome.lines, c.lines);
    EXPECT_FALSE(outcome.notice.has_value());
    EXPECT_EQ(outcome.openMenu, !c.currentUserBytes.empty());
    // The login the windows keep from here on: the one typed, and only for a success.
    EXPECT_EQ(outcome.student, outcome.openMenu ? c.login : std::string());
    // Existence is checked apart from content, since an expected empty string would not tell a
    // missing file from an empty one.
    EXPECT_EQ(hasFile(files::currentUser), !c.currentUserBytes.empty());
    EXPECT_EQ(bytesOf(files::currentUser), c.currentUserBytes);
}

// The failing cases are near misses. "secret" is the stored password without its last character
// and "пароль2" is right for the other account, so a match has to be whole and belong to the
// login's own account. "ivan " shows that the typed login is not trimmed. An emoji has no
// Windows-1251 form, and such a login counts as unknown, not as an error.
INSTANTIATE_TEST_SUITE_P(
    Accounts, LoginAttempt,
    ::testing::Values(LoginCase{"Success", "ivan", "secret1", {"", nameFound, loggedIn}, "ivan\r\n"},
                      LoginCase{
                          "CyrillicLogin", "Пётр", "пароль2", {"", nameFound, loggedIn}, petrCp1251 + "\r\n"},
                      LoginCase{"WrongPassword", "ivan", "secret", {"", nameFound, notLoggedIn}, ""},
                      LoginCase{"PasswordInOtherCase", "ivan", "SECRET1", {"", nameFound, notLoggedIn}, ""},
                      LoginCase{"OtherAccountsPassword", "ivan", "пароль2", {"", nameFound, notLoggedIn}, ""},
                      LoginCase{"UnknownLogin", "sidor", "secret1", {"", notFound}, ""},
                      LoginCase{"LoginInOtherCase", "IVAN", "secret1", {"", notFound}, ""},
                      LoginCase{"LoginWithBlank", "ivan ", "secret1", {"", notFound}, ""},
                      LoginCase{"LoginOutsideCodePage", "ivan😀", "secret1", {"", notFound}, ""}),
    caseName);

class Login : public StoreFixture {};

TEST_F(Login, MissingAccountFilesMeanNotFoundAndCreateNothing) {
    const LoginOutcome beforeAnyRegistration = logIn(m_store, "логин", "пароль", HashCost::minimal());
    EXPECT_EQ(beforeAnyRegistration.lines, (StatusLines{"", notFound}));
    EXPECT_FALSE(beforeAnyRegistration.openMenu);
    EXPECT_FALSE(beforeAnyRegistration.notice.has_value());
    EXPECT_TRUE(storeIsEmpty());

    // The counter claims one account while there is no logins file; the lookup must cope with that
    // and not create the file.
    writeBytes(files::accountCounter, " 1 \r\n");
    const LoginOutcome withoutLogins = logIn(m_store, "ivan", "secret", HashCost::minimal());
    EXPECT_EQ(withoutLogins.lines, (StatusLines{"", notFound}));
    EXPECT_FALSE(withoutLogins.notice.has_value());
    EXPECT_FALSE(hasFile(files::logins));
    EXPECT_FALSE(hasFile(files::currentUser));
}

TEST_F(Login, LegacyClearTextAccountsLogIn) {
    writeBytes(files::accountCounter, " 2 \r\n 0 \r\n");
    writeBytes(files::logins, "petrov  \r\n" + ivanovCp1251 + "\r\n");
    writeBytes(files::passwords, "\tqwerty\r\n" + passwordCp1251 + "\r\n");
    writeBytes(files::surnames, "Petrov\r\n" + ivanovCp1251 + "\r\n");
    writeBytes(files::firstNames, "Petr\r\n\xC8\xE2\xE0\xED\r\n");

    const LoginOutcome cyrillic = logIn(m_store, "Иванов", "пароль", HashCost::minimal());
    EXPECT_EQ(cyrillic.lines, (StatusLines{"", nameFound, loggedIn}));
    EXPECT_TRUE(cyrillic.openMenu);
    EXPECT_EQ(bytesOf(files::currentUser), ivanovCp1251 + "\r\n");

    EXPECT_TRUE(logIn(m_store, "petrov", "qwerty", HashCost::minimal()).openMenu);
    EXPECT_EQ(logIn(m_store, "Иванов", "qwerty", HashCost::minimal()).lines,
              (StatusLines{"", nameFound, notLoggedIn}));

    // A new account joins the old ones without disturbing them.
    ASSERT_TRUE(registerUser("sidor", "pw").endProgram);
    EXPECT_TRUE(bytesOf(files::logins).starts_with("petrov  \r\n" + ivanovCp1251 + "\r\n"));
    EXPECT_TRUE(logIn(m_store, "sidor", "pw", HashCost::minimal()).openMenu);
    EXPECT_TRUE(logIn(m_store, "Иванов", "пароль", HashCost::minimal()).openMenu);
}

TEST_F(Login, EachAttemptCarriesOnlyItsOwnLinesAndTheLastSuccessIsCurrent) {
    registerUser("ivan", "one");
    registerUser("petr", "two");

    EXPECT_TRUE(logIn(m_store, "ivan", "one", HashCost::minimal()).openMenu);
    const LoginOutcome second = logIn(m_store, "petr", "two", HashCost::minimal());
    EXPECT_EQ(second.lines, (StatusLines{"", nameFound, loggedIn}));
    EXPECT_EQ(bytesOf(files::currentUser), "petr\r\n");

    // A failed attempt leaves the current user as it was.
    EXPECT_EQ(logIn(m_store, "nobody", "x", HashCost::minimal()).lines, (StatusLines{"", notFound}));
    EXPECT_EQ(logIn(m_store, "ivan", "two", HashCost::minimal()).lines,
              (StatusLines{"", nameFound, notLoggedIn}));
    EXPECT_EQ(bytesOf(files::currentUser), "petr\r\n");
}

TEST_F(Login, AccountsPastOneHundredLogIn) {
    // Accounts are named userN with password pwN, so 101 and 150 lie beyond the hundredth line.
    // The last check tries pw149 on user150, which catches a lookup that is off by one.
    writeLegacyAccounts(150);

    EXPECT_TRUE(logIn(m_store, "user101", "pw101", HashCost::minimal()).openMenu);
    EXPECT_TRUE(logIn(m_store, "user150", "pw150", HashCost::minimal()).openMenu);
    EXPECT_EQ(bytesOf(files::currentUser), "user150\r\n");
    EXPECT_FALSE(logIn(m_store, "user150", "pw149", HashCost::minimal()).openMenu);
}

TEST_F(Login, FailingToRecordTheCurrentUserIsNoSuccess) {
    registerUser("ivan", "secret");
    // Operations other than ReplaceFile still work, so the name is found before the write of the
    // current user throws. The expected lines therefore stop after nameFound, with neither a
    // success nor a failure line.
    m_store.setFaultHook([](RecordStore::Operation op, std::string_view file) {
        if (op == RecordStore::Operation::ReplaceFile)
            throw StoreError(StoreError::Kind::Write, std::string(file), "");
    });

    const LoginOutcome outcome = logIn(m_store, "ivan", "secret", HashCost::minimal());

    EXPECT_EQ(outcome.lines, (StatusLines{"", nameFound}));
    EXPECT_FALSE(outcome.openMenu);
    ASSERT_TRUE(outcome.notice.has_value());
    EXPECT_NE(outcome.notice->text.find(files::currentUser), std::string::npos) << outcome.notice->text;
}

TEST_F(Login, LogOutForgetsTheCurrentUser) {
    registerUser("ivan", "secret");
    ASSERT_TRUE(logIn(m_store, "ivan", "secret", HashCost::minimal()).openMenu);

    const LogoutOutcome outcome = logOut(m_store);
    EXPECT_FALSE(outcome.notice.has_value());
    EXPECT_FALSE(hasFile(files::currentUser));
    EXPECT_TRUE(hasFile(files::logins));

    // With the file already gone, a second log-out has nothing to delete and must count that as
    // done.
    const LogoutOutcome again = logOut(m_store);
    EXPECT_FALSE(again.notice.has_value());
}

TEST_F(Login, LogOutThatCannotDeleteGivesANotice) {
    m_store.setFaultHook([](RecordStore::Operation, std::string_view file) {
        throw StoreError(StoreError::Kind::Delete, std::string(file), "");
    });
    const LogoutOutcome outcome = logOut(m_store);
    ASSERT_TRUE(outcome.notice.has_value());
    EXPECT_NE(outcome.notice->text.find(files::currentUser), std::string::npos);
}

}  // namespace
}  // namespace trigtest::test
