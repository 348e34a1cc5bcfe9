/*
 * Checks registration through the files it leaves and through a later login. Table-driven tests
 * cover form values that are empty or cannot be stored, where nothing may be written; single tests
 * then follow a first, a second and a refused duplicate account through the store. An account is
 * spread over parallel files, so the last test makes each store operation of a registration throw
 * in turn and checks that no partial account can be seen and that a retry works.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "support/StoreFixture.h"

namespace trigtest::test {
namespace {

// Short names keep the expected marks readable as rows in form order: surname, first name, login,
// password.
constexpr auto U = FieldMark::Unchanged;
constexpr auto OK = FieldMark::Ok;
constexpr auto Q = FieldMark::Question;
using Marks = std::array<FieldMark, 4>;

const Notice successNotice{
    "Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим ЛОГИНОМ  и  ПАРОЛЕМ",
    "Регистрация успешно закончена"};
const Notice duplicateNotice{"Такой ЛОГИН уже есть", "Ошибка регистрации"};

// Asks the login code itself whether the account works, so the tests learn that the login and
// password files agree with each other and not just that each was written.
bool logsIn(RecordStore& store, const std::string& login, const std::string& password) {
    return logIn(store, login, password, HashCost::minimal()).openMenu;
}

// Windows-1251 bytes of "Иванов" and "Иван".
const std::string ivanovCp1251 = "\xC8\xE2\xE0\xED\xEE\xE2";
const std::string ivanCp1251 = "\xC8\xE2\xE0\xED";

struct FieldCase {
    const char* name;
    RegistrationForm form;
    Marks marks;
    bool registers;

    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class RegistrationFields : public StoreFixture, public ::testing::WithParamInterface<FieldCase> {};

// In the rows with an empty field, the first empty one gets Question and the fields after it stay
// Unchanged, whether filled or not. For example, a filled surname with an empty first name gives
// Ok, Question, Unchanged, Unchanged. A filled login stays Unchanged too, because the store holds
// no other login here.
TEST_P(RegistrationFields, MarksFieldsAndTouchesNoFileUntilAllAreFilled) {
    const FieldCase& c = GetParam();
    const RegistrationOutcome outcome = registerAccount(m_store, c.form, HashCost::minimal());

    EXPECT_EQ(outcome.marks, c.marks);
    EXPECT_EQ(outcome.endProgram, c.registers);
    if (c.registers) {
        EXPECT_EQ(outcome.notice, successNotice);
        EXPECT_TRUE(logsIn(m_store, c.form.login, c.form.password));
    } else {
        EXPECT_FALSE(outcome.notice.has_value());
        EXPECT_TRUE(storeIsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, RegistrationFields,
    ::testing::Values(
        FieldCase{"AllEmpty", {"", "", "", ""}, {Q, U, U, U}, false},
        FieldCase{"SurnameEmpty", {"", "Иван", "ivan", "pw"}, {Q, U, U, U}, false},
        FieldCase{"FirstNameEmpty", {"Иванов", "", "ivan", "pw"}, {OK, Q, U, U}, false},
        FieldCase{"LoginEmpty", {"Иванов", "Иван", "", "pw"}, {OK, OK, Q, U}, false},
        FieldCase{"OnlyPasswordEmpty", {"Иванов", "Иван", "ivan", ""}, {OK, OK, U, Q}, false},
        // No stored login to compare with, so the login mark is left alone.
        FieldCase{"BlankSurnameAndFirstName", {" ", "\t ", "ivan", "pw"}, {OK, OK, U, OK}, true},
        FieldCase{"PasswordOutsideCodePage", {"Иванов", "Иван", "ivan", "пароль汉😀"}, {OK, OK, U, OK}, true}),
    caseName);

struct InvalidCase {
    const char* name;
    RegistrationForm form;
    // Index of the refused field in form order, from 0 for the surname to 3 for the password; it
    // also indexes the marks.
    std::size_t field;
    const char* label;  // the field the notice must name

    friend void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }
};

class RegistrationInvalidValue : public StoreFixture, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(RegistrationInvalidValue, IsRefusedWithNothingWritten) {
    const InvalidCase& c = GetParam();
    const RegistrationOutcome outcome = registerAccount(m_store, c.form, HashCost::minimal());

    // All four fields are filled in these cases, so each one gets judged. The base is what a valid
    // form gets on an empty store, where the login stays Unchanged, and just the refused field is
    // overwritten with Question.
    Marks expected{OK, OK, U, OK};
    expected[c.field] = Q;
    EXPECT_EQ(outcome.marks, expected);
    ASSERT_TRUE(outcome.notice.has_value());
    EXPECT_EQ(outcome.notice->title, "Ошибка регистрации");
    EXPECT_NE(outcome.notice->text.find(c.label), std::string::npos) << outcome.notice->text;
    EXPECT_FALSE(outcome.endProgram);
    EXPECT_TRUE(storeIsEmpty());
}

// Two literals owe their form to C++ rules. The explicit length 5 for iv\0an keeps the zero byte
// and what follows it, where the plain literal would end at iv. The login with \xFF is split in
// two because a hex escape takes every hex digit after it and would swallow the a.
INSTANTIATE_TEST_SUITE_P(
    Accounts, RegistrationInvalidValue,
    ::testing::Values(InvalidCase{"SurnameLineBreak", {"Ива\nнов", "Иван", "ivan", "pw"}, 0, "Фамилия"},
                      InvalidCase{"FirstNameCarriageReturn", {"Иванов", "Иван\r", "ivan", "pw"}, 1, "Имя"},
                      InvalidCase{"FirstNameOutsideCodePage", {"Иванов", "汉", "ivan", "pw"}, 1, "Имя"},
                      InvalidCase{"LoginEmoji", {"Иванов", "Иван", "ivan😀", "pw"}, 2, "Логин"},
                      InvalidCase{"LoginNul", {"Иванов", "Иван", std::string("iv\0an", 5), "pw"}, 2, "Логин"},
                      InvalidCase{"LoginNotUtf8",
                                  {"Иванов", "Иван",
                                   "iv\xFF"
                                   "an",
                                   "pw"},
                                  2,
                                  "Логин"},
                      InvalidCase{"LoginLeadingBlank", {"Иванов", "Иван", " ivan", "pw"}, 2, "Логин"},
                      InvalidCase{"LoginTrailingTab", {"Иванов", "Иван", "ivan\t", "pw"}, 2, "Логин"},
                      InvalidCase{"LoginOnlyBlanks", {"Иванов", "Иван", "   ", "pw"}, 2, "Логин"},
                      InvalidCase{"PasswordLineBreak", {"Иванов", "Иван", "ivan", "p\r\nw"}, 3, "Пароль"},
                      InvalidCase{
                          "PasswordNul", {"Иванов", "Иван", "ivan", std::string("p\0w", 3)}, 3, "Пароль"},
                      InvalidCase{"PasswordNotUtf8", {"Иванов", "Иван", "ivan", "p\xC3w"}, 3, "Пароль"}),
    caseName);

class Registration : public StoreFixture {};

TEST_F(Registration, FirstAccountOnEmptyStoreCreatesFiveOneLineFiles) {
    const RegistrationOutcome outcome = registerUser("ivan", "secret");

    EXPECT_EQ(outcome.marks, (Marks{OK, OK, U, OK}));
    EXPECT_EQ(outcome.notice, successNotice);
    EXPECT_TRUE(outcome.endProgram);

    EXPECT_EQ(bytesOf(files::accountCounter), " 1 \r\n");
    EXPECT_EQ(bytesOf(files::logins), "ivan\r\n");
    EXPECT_EQ(bytesOf(files::surnames), ivanovCp1251 + "\r\n");
    EXPECT_EQ(bytesOf(files::firstNames), ivanCp1251 + "\r\n");

    // One line and a closing CR LF are asserted before the hash is cut out, because dropping the
    // last two bytes is right only for such an entry.
    const std::string entry = bytesOf(files::passwords);
    ASSERT_EQ(lineCount(entry), 1u);
    ASSERT_TRUE(entry.ends_with("\r\n"));
    const std::string hash = entry.substr(0, entry.size() - 2);
    EXPECT_TRUE(hash.starts_with("$argon2id$v=19$")) << hash;
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_EQ(hash.find("secret"), std::string::npos);
    EXPECT_TRUE(passwordMatches(hash, "secret"));
}

TEST_F(Registration, SecondAccountBecomesLineTwo) {
    registerUser("ivan", "secret");
    const RegistrationOutcome outcome = registerUser("petr", "qwerty", "Петров", "Пётр");

    // The login mark is Ok now, not Unchanged as for the first account, since there is a stored
    // login to compare with.
    EXPECT_EQ(outcome.marks, (Marks{OK, OK, OK, OK}));
    EXPECT_TRUE(outcome.endProgram);
    EXPECT_EQ(bytesOf(files::accountCounter), " 2 \r\n");
    EXPECT_EQ(bytesOf(files::logins), lines({"ivan", "petr"}));
    EXPECT_EQ(bytesOf(files::surnames), lines({ivanovCp1251, "\xCF\xE5\xF2\xF0\xEE\xE2"}));
    EXPECT_EQ(bytesOf(files::firstNames), lines({ivanCp1251, "\xCF\xB8\xF2\xF0"}));
    EXPECT_EQ(lineCount(bytesOf(files::passwords)), 2u);
    EXPECT_TRUE(logsIn(m_store, "ivan", "secret"));
    EXPECT_TRUE(logsIn(m_store, "petr", "qwerty"));
}

TEST_F(Registration, TakenLoginIsRefusedAndWritesNothing) {
    registerUser("ivan", "secret");
    registerUser("petr", "qwerty");
    // A snapshot of the whole folder shows a stray new file as well as a changed one.
    const auto before = m_temp.snapshot();

    const RegistrationOutcome outcome = registerUser("petr", "other", "Сидоров", "Сидор");

    EXPECT_EQ(outcome.marks, (Marks{OK, OK, Q, OK}));
    EXPECT_EQ(outcome.notice, duplicateNotice);
    EXPECT_FALSE(outcome.endProgram);
    // Not even a line for the counter: a refusal pressed again and again must not grow a file.
    EXPECT_EQ(m_temp.snapshot(), before);
    EXPECT_TRUE(logsIn(m_store, "petr", "qwerty"));
    EXPECT_FALSE(logsIn(m_store, "petr", "other"));

    // The refused attempt used up no number: the next account is the third, not the fourth.
    EXPECT_TRUE(registerUser("sidor", "pw").endProgram);
    EXPECT_EQ(bytesOf(files::accountCounter), " 3 \r\n");
}

TEST_F(Registration, LoginDifferingOnlyInLetterCaseIsNew) {
    registerUser("Ivan", "one");
    const RegistrationOutcome outcome = registerUser("IVAN", "two");

    EXPECT_TRUE(outcome.endProgram);
    EXPECT_EQ(outcome.marks[2], OK);
    EXPECT_TRUE(logsIn(m_store, "Ivan", "one"));
    EXPECT_TRUE(logsIn(m_store, "IVAN", "two"));
}

TEST_F(Registration, ReachesPastOneHundredAccounts) {
    writeLegacyAccounts(150);

    EXPECT_EQ(registerUser("user150", "x").notice, duplicateNotice);
    EXPECT_TRUE(registerUser("user151", "pw151").endProgram);
    EXPECT_EQ(bytesOf(files::accountCounter), " 151 \r\n");
    EXPECT_TRUE(logsIn(m_store, "user101", "pw101"));
    EXPECT_TRUE(logsIn(m_store, "user150", "pw150"));
    EXPECT_TRUE(logsIn(m_store, "user151", "pw151"));
}

// Make each store operation of a registration fail in turn: the account must be stored whole or
// not at all, and the store must take the next registration as if nothing had happened.
TEST_F(Registration, AFailureAtAnyStepLeavesAConsistentStore) {
    // Builds a store holding one account, with no fault hook yet. It uses EXPECT_TRUE because a
    // fatal assertion returns without a value and so does not compile in a function that returns
    // one.
    const auto freshStoreWithOneAccount = [&](const std::string& name) {
        RecordStore store(m_dir / name);
        fs::create_directory(store.directory());
        EXPECT_TRUE(
            registerAccount(store, {"Иванов", "Иван", "ivan", "secret"}, HashCost::minimal()).endProgram);
        return store;
    };
    const RegistrationForm second{"Петров", "Пётр", "petr", "qwerty"};

    int operations = 0;
    {
        // Counts the store operations of the second registration alone, as the hook is set after
        // the first account is in. The total bounds the loop below, so the loop keeps covering
        // every operation when the registration gains or loses steps.
        RecordStore dryRun = freshStoreWithOneAccount("dry-run");
        dryRun.setFaultHook([&](RecordStore::Operation, std::string_view) { ++operations; });
        ASSERT_TRUE(registerAccount(dryRun, second, HashCost::minimal()).endProgram);
    }
    // With a count of zero the loop would not run and the test would pass without checking a
    // single failure.
    ASSERT_GT(operations, 0);

    for (int failing = 1; failing <= operations; ++failing) {
        SCOPED_TRACE("failing operation " + std::to_string(failing) + " of " + std::to_string(operations));
        RecordStore store = freshStoreWithOneAccount("k" + std::to_string(failing));

        int seen = 0;
        std::optional<StoreError> injected;
        bool counterRewrite = false;
        // Throws at the one operation whose number equals failing. Later operations pass, so
        // whatever the registration does to clean up after the fault is not hindered.
        store.setFaultHook([&](RecordStore::Operation op, std::string_view file) {
            if (++seen == failing) {
                // Replacing the counter file is the one step whose failure is expected to leave
                // the account registered, hence the separate branch below.
                counterRewrite = op == RecordStore::Operation::ReplaceFile && file == files::accountCounter;
                injected.emplace(StoreError::Kind::Write, std::string(file), systemReason(ENOSPC));
                throw *injected;
            }
        });
        const RegistrationOutcome failed = registerAccount(store, second, HashCost::minimal());
        store.setFaultHook(nullptr);
        ASSERT_TRUE(injected.has_value());

        if (counterRewrite) {
            // Every line of the account is in: it is stored, and only the counter lags until
            // the next registration writes it from the files.
            EXPECT_EQ(failed.notice, successNotice);
            EXPECT_TRUE(logsIn(store, "petr", "qwerty"));
            EXPECT_TRUE(
                registerAccount(store, {"Сидоров", "Сидор", "sidor", "pw"}, HashCost::minimal()).endProgram);
            // Three although the counter missed petr: adding one to the old value of 1 would have
            // given 2.
            EXPECT_EQ(store.readFirstNumber(files::accountCounter), 3);
            continue;
        }
        EXPECT_EQ(failed.notice, storeFailureNotice(*injected));
        EXPECT_FALSE(failed.endProgram);
        EXPECT_EQ(store.readFirstNumber(files::accountCounter), 1);
        EXPECT_TRUE(logsIn(store, "ivan", "secret"));
        EXPECT_EQ(logIn(store, "petr", "qwerty", HashCost::minimal()).lines,
                  (StatusLines{"", "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН"}));

        // The same form must go through at once. A leftover line of the failed attempt would make
        // its login a duplicate or leave a third line in one of the account files.
        const RegistrationOutcome retry = registerAccount(store, second, HashCost::minimal());
        EXPECT_EQ(retry.notice, successNotice);
        EXPECT_EQ(store.readFirstNumber(files::accountCounter), 2);
        for (const char* file : files::accountFiles) {
            std::ifstream in(store.pathOf(file), std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(lineCount(content), 2u) << file;
        }
        EXPECT_TRUE(logsIn(store, "ivan", "secret"));
        EXPECT_TRUE(logsIn(store, "petr", "qwerty"));
    }
}

}  // namespace
}  // namespace trigtest::test
