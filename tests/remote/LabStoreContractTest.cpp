// One student's day at a seat, told to either store a lab may use: a store folder and the school
// service must answer with the same lines, marks and notices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/FolderLabStore.h"
#include "remote/ServiceLabStore.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/testService.h"

namespace trigtest {
namespace {

using test::TestService;

// A store folder of its own for every test.
struct FolderSide {
    static constexpr bool needsServer = false;
    test::TempStore folder;
    // The callback gives 0.5 on every call, so nothing the store derives from it varies between
    // runs. The tests still count on no particular variant: they build their answers from
    // attempt.drawn->number.
    FolderLabStore store{folder.store(), [] { return 0.5f; }, HashCost::minimal()};
    std::string login(const std::string& name) const { return name; }
};

// The test service, shared with every other test: logins of its own each time.
struct ServiceSide {
    static constexpr bool needsServer = true;
    ServiceLabStore store{std::make_unique<ServiceClient>(*parseServiceAddress(TestService::url()).address,
                                                          TestService::ca()),
                          "contract-pc"};
    // Made once with the side, so login("ann") names the same account throughout a test, while the
    // next test, with a new side, gets another prefix and cannot meet accounts left on the shared
    // service.
    std::string prefix = TestService::unique("c") + "-";
    std::string login(const std::string& name) const { return prefix + name; }
};

template <typename Side>
class LabStoreContract : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before emplace(): constructing ServiceSide already asks TestService for its
        // address, CA file and a unique prefix.
        if (Side::needsServer) TRIGTEST_NEEDS_SERVICE();
        m_side.emplace();
    }

    LabStore& store() { return m_side->store; }
    std::string login(const std::string& name) const { return m_side->login(name); }

    // Takes the two steps in the order the store expects: the form is checked first, and the
    // outcome of that check is handed on with it. The store's answer is returned unjudged, so a
    // test can use this for a refusal as well.
    RegistrationOutcome registered(const std::string& name, const std::string& password) {
        const RegistrationForm form{"Иванова", "Анна", login(name), password};
        const RegistrationOutcome checked = checkRegistrationForm(form);
        EXPECT_TRUE(readyToStore(checked));
        return store().registerStudent(form, checked, {});
    }

    // Registered and logged in.
    std::string student(const std::string& name) {
        // endProgram is the sign of a successful registration. Registering does not log anyone in,
        // so the login below is what makes this student the seat's current one, replacing whoever
        // was there. The returned name is the store's own, with the prefix on the service side.
        EXPECT_TRUE(registered(name, name + "-pw").endProgram);
        const LoginOutcome outcome = store().logIn(login(name), name + "-pw", {});
        EXPECT_TRUE(outcome.openMenu);
        return outcome.student;
    }

    // Empty until SetUp fills it, so that the fixture can be constructed without a service.
    // store() and login() dereference it unchecked and are usable only after that.
    std::optional<Side> m_side;
};

using Sides = ::testing::Types<FolderSide, ServiceSide>;
class SideName {
public:
    template <typename Side>
    static std::string GetName(int) {
        return Side::needsServer ? "Service" : "Folder";
    }
};
TYPED_TEST_SUITE(LabStoreContract, Sides, SideName);

// A sheet without a mistake: one tick for each of the questions 2 to 8, at the option the key
// names. Question 1 has no tick here, yet such a sheet counts as 8 right, and an empty one as 1.
AnswerSheet keySheet(int variantNumber) {
    AnswerSheet sheet;
    const AnswerKey key = keyFor(variantNumber);
    for (int question = 2; question <= questionCount; ++question)
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    return sheet;
}

// These texts are compared character for character, doubled spaces included, so both stores have
// to produce exactly the same strings.
const Notice listed{"Все  полученные  Вами оценки выведены  в левой части окна", "История  оценок"};
const Notice repeated{"Нажимать повторно кнопку ЗАКОНЧИТЬ  ТЕСТ  нельзя, так  как  оценка за этот вариант уже "
                      "выстовленна",
                      "ВНИМАНИЕ"};
const std::string gradesLine = "Полученные Вами оценки: ";

// The text is put directly after the word before it, so it has to bring its own leading space, as
// in " 8, ваша  оценка - 5, ...". Only this notice asks for OK and Cancel; the others keep the
// default buttons.
Notice result(const std::string& text) {
    return {"Вы  сделали  правильно" + text +
                "  теперь можете закрыть окно прохождения тестирования и посмотреть историю своих оценок или "
                "пройти тест ещё раз.",
            "Конец  тестирования", Notice::Buttons::OkCancel};
}

using Marks = std::array<FieldMark, 4>;
constexpr FieldMark ok = FieldMark::Ok;
constexpr FieldMark question = FieldMark::Question;

TYPED_TEST(LabStoreContract, RegistersAndRefusesATakenLogin) {
    // Another account is there first, as on any school's service.
    ASSERT_TRUE(this->registered("neighbour", "n").endProgram);
    const RegistrationOutcome first = this->registered("ann", "secret");
    EXPECT_EQ(first.marks, (Marks{ok, ok, ok, ok}));
    EXPECT_EQ(first.notice,
              (Notice{"Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим "
                      "ЛОГИНОМ  и  ПАРОЛЕМ",
                      "Регистрация успешно закончена"}));
    EXPECT_TRUE(first.endProgram);

    const RegistrationOutcome taken = this->registered("ann", "other");
    // The marks follow the order of the form: surname, first name, login, password. Only the
    // third, the login, is questioned.
    EXPECT_EQ(taken.marks, (Marks{ok, ok, question, ok}));
    EXPECT_EQ(taken.notice, (Notice{"Такой ЛОГИН уже есть", "Ошибка регистрации"}));
    EXPECT_FALSE(taken.endProgram);
    // The refusal left the first password in place.
    EXPECT_TRUE(this->store().logIn(this->login("ann"), "secret", {}).openMenu);
    EXPECT_FALSE(this->store().logIn(this->login("ann"), "other", {}).openMenu);
}

TYPED_TEST(LabStoreContract, LoginOutcomes) {
    ASSERT_TRUE(this->registered("ann", "ann-pw").endProgram);
    ASSERT_TRUE(this->registered("bob", "bob-pw").endProgram);
    struct Try {
        std::string login, password;
        StatusLines lines;
        bool logsIn;
    };
    const StatusLines wrong{"", "ИМЯ  НАЙДЕНО", "ВХОД  НЕ  ВЫПОЛНЕН"};
    // Another student's password and an empty one are both simply wrong for ann, and "ANN" is a
    // different login, since case counts. All tries go to one store in turn, so a failed one must
    // not hinder a later success.
    const std::vector<Try> tries{
        {this->login("nobody"), "ann-pw", {"", "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН"}, false},
        {this->login("ann"), "wrong", wrong, false},
        {this->login("ann"), "bob-pw", wrong, false},
        {this->login("ann"), "", wrong, false},
        {this->login("ANN"), "ann-pw", {"", "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН"}, false},
        {this->login("ann"), "ann-pw", {"", "ИМЯ  НАЙДЕНО", "ВХОД  ВЫПОЛНЕН"}, true},
        {this->login("bob"), "bob-pw", {"", "ИМЯ  НАЙДЕНО", "ВХОД  ВЫПОЛНЕН"}, true},
    };
    for (const Try& attempt : tries) {
        const LoginOutcome outcome = this->store().logIn(attempt.login, attempt.password, {});
        EXPECT_EQ(outcome.lines, attempt.lines) << attempt.login << " / " << attempt.password;
        EXPECT_EQ(outcome.openMenu, attempt.logsIn) << attempt.login;
        EXPECT_EQ(outcome.student, attempt.logsIn ? attempt.login : "") << attempt.login;
        // Three lines mean that the name was found, whether or not the password fitted; two lines
        // mean there is no such user. So a wrong password still expects accountFound to be true.
        EXPECT_EQ(outcome.accountFound, attempt.lines.size() == 3) << attempt.login;
        EXPECT_EQ(outcome.notice, std::nullopt) << attempt.login;
    }
}

TYPED_TEST(LabStoreContract, ATestIsGradedOnceAndListed) {
    const std::string ann = this->student("ann");
    const HistoryOutcome none = this->store().grades(ann);
    // With no grades yet the heading stands alone. A refused history has the same single line, so
    // only the notice tells the two apart, and it is checked each time.
    EXPECT_EQ(none.lines, StatusLines{gradesLine});
    EXPECT_EQ(none.notice, listed);

    const StartedAttempt attempt = this->store().startAttempt(ann);
    ASSERT_TRUE(attempt.drawn) << (attempt.notice ? attempt.notice->text : "");
    // The texts that come with an attempt must be those of the variant whose number it carries, as
    // the key is later looked up by that number.
    EXPECT_EQ(attempt.drawn->texts.texts, variant(attempt.drawn->number).texts);
    const FinishOutcome finished = this->store().finishAttempt(attempt, false, keySheet(attempt.drawn->number), ann);
    // With nothing wrong the list after the colon is empty.
    EXPECT_EQ(finished.notice, result(" 8, ваша  оценка - 5, Вы  допустили ошибку в задании: "));
    EXPECT_TRUE(finished.graded);
    EXPECT_FALSE(finished.endProgram);

    // A second press in the same window: refused, and the program ends.
    const FinishOutcome again = this->store().finishAttempt(attempt, true, AnswerSheet{}, ann);
    // The sheet of this second press is empty and would earn a 2 if it were graded. The list at
    // the end, exactly 5 and 2, shows that it was not: otherwise there would be two 2s.
    EXPECT_EQ(again.notice, repeated);
    EXPECT_TRUE(again.graded);
    EXPECT_TRUE(again.endProgram);

    const StartedAttempt second = this->store().startAttempt(ann);
    ASSERT_TRUE(second.drawn);
    const FinishOutcome empty = this->store().finishAttempt(second, false, AnswerSheet{}, ann);
    // Every question from 2 to 8 is listed as wrong, each followed by a comma, the last one too.
    EXPECT_EQ(empty.notice, result(" 1, ваша  оценка - 2, Вы  допустили ошибку в задании: 2,3,4,5,6,7,8,"));
    // A test closed without finishing leaves nothing.
    ASSERT_TRUE(this->store().startAttempt(ann).drawn);

    const HistoryOutcome listedGrades = this->store().grades(ann);
    // Grades are listed in the order they were given. The attempt that was started but not
    // finished adds no line.
    EXPECT_EQ(listedGrades.lines, (StatusLines{gradesLine, "5", "2"}));
    EXPECT_EQ(listedGrades.notice, listed);
}

TYPED_TEST(LabStoreContract, GradesAreTheirOwnStudentsAndGoToWhoeverLoggedIn) {
    const std::string ann = this->student("ann");
    const StartedAttempt attempt = this->store().startAttempt(ann);
    ASSERT_TRUE(attempt.drawn);
    ASSERT_TRUE(this->store().finishAttempt(attempt, false, keySheet(attempt.drawn->number), ann).graded);

    // Bob logs in at the same seat while Ann's windows are open.
    const std::string bob = this->student("bob");
    EXPECT_EQ(this->store().grades(bob).lines, StatusLines{gradesLine});
    const HistoryOutcome annsNow = this->store().grades(ann);
    // Ann has a 5 by now, yet her list shows none of it while bob holds the seat.
    EXPECT_EQ(annsNow.lines, StatusLines{gradesLine});
    EXPECT_EQ(annsNow.notice.title, "История  оценок");
    EXPECT_TRUE(annsNow.notice.text.starts_with("Оценки не показаны: вы вошли в программу под логином «" + ann + "»"))
        << annsNow.notice.text;

    // Starting is not what is under test, so its result is not asserted; the empty sheet below
    // needs no variant number.
    const StartedAttempt annsSecond = this->store().startAttempt(ann);
    const FinishOutcome refused = this->store().finishAttempt(annsSecond, false, AnswerSheet{}, ann);
    EXPECT_FALSE(refused.graded);
    // Unlike a repeated finish, this refusal leaves the program running.
    EXPECT_FALSE(refused.endProgram);
    EXPECT_EQ(refused.notice.title, "Оценка не выставлена");
    EXPECT_TRUE(refused.notice.text.starts_with("Оценка не выставлена: тест начат учеником «" + ann + "»"))
        << refused.notice.text;
    // Ann's refused sheet must not turn up as a grade of bob's either.
    EXPECT_EQ(this->store().grades(bob).lines, StatusLines{gradesLine});
}

TYPED_TEST(LabStoreContract, AfterLoggingOutNothingIsGradedOrListed) {
    const std::string ann = this->student("ann");
    const StartedAttempt attempt = this->store().startAttempt(ann);
    ASSERT_TRUE(attempt.drawn);
    EXPECT_EQ(this->store().logOut().notice, std::nullopt);

    // The flag is false, so this is a first finish and gets as far as the check of who is logged
    // in.
    const FinishOutcome finish = this->store().finishAttempt(attempt, false, AnswerSheet{}, ann);
    EXPECT_FALSE(finish.graded);
    EXPECT_EQ(finish.notice.title, "Оценка не выставлена");
    EXPECT_TRUE(finish.notice.text.starts_with("Оценка не выставлена: не найден ученик, вошедший в программу"))
        << finish.notice.text;
    const HistoryOutcome history = this->store().grades(ann);
    EXPECT_EQ(history.lines, StatusLines{gradesLine});
    EXPECT_TRUE(history.notice.text.starts_with("Оценки не показаны: не найден ученик, вошедший в программу"))
        << history.notice.text;

    // Logging in again lists what was recorded before, and nothing of the ungraded attempt.
    ASSERT_TRUE(this->store().logIn(ann, "ann-pw", {}).openMenu);
    EXPECT_EQ(this->store().grades(ann).lines, StatusLines{gradesLine});
}

// The warning comes before any check of who is logged in, and nothing is recorded for it.
TYPED_TEST(LabStoreContract, ARepeatedFinishIsRefusedWhoeverIsLoggedIn) {
    const std::string ann = this->student("ann");
    const StartedAttempt attempt = this->store().startAttempt(ann);
    ASSERT_TRUE(attempt.drawn);
    // The attempt has never really been finished; the true flag alone brings the refusal. The
    // sheet is a perfect one, so a grade recorded by mistake would show up as a 5 in the list at
    // the end.
    const auto expectRepeated = [&](const char* when) {
        const FinishOutcome again =
            this->store().finishAttempt(attempt, true, keySheet(attempt.drawn->number), ann);
        EXPECT_EQ(again.notice, repeated) << when;
        EXPECT_TRUE(again.graded) << when;
        EXPECT_TRUE(again.endProgram) << when;
    };
    expectRepeated("ann logged in");
    // The call is made for its side effect: student() logs bob in at this seat.
    ASSERT_FALSE(this->student("bob").empty());
    expectRepeated("bob logged in since");
    EXPECT_EQ(this->store().logOut().notice, std::nullopt);
    expectRepeated("logged out");

    ASSERT_TRUE(this->store().logIn(ann, "ann-pw", {}).openMenu);
    EXPECT_EQ(this->store().grades(ann).lines, StatusLines{gradesLine});
}

TYPED_TEST(LabStoreContract, WhatNobodyWaitsForIsNotKept) {
    // Answers false whenever it is asked, as a window that has already closed would.
    const StillWanted gone = [] { return false; };
    const RegistrationForm form{"Иванова", "Анна", this->login("ann"), "ann-pw"};
    const RegistrationOutcome checked = checkRegistrationForm(form);
    // The outcome is neutral, neither success nor refusal, as nobody is left to read it. The login
    // after it finds no such user, so no account remains.
    const RegistrationOutcome unwanted = this->store().registerStudent(form, checked, gone);
    EXPECT_EQ(unwanted.notice, std::nullopt);
    EXPECT_FALSE(unwanted.endProgram);
    EXPECT_EQ(this->store().logIn(this->login("ann"), "ann-pw", {}).lines,
              (StatusLines{"", "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН"}));

    // A login that arrives after its window has gone leaves the seat as it was.
    const std::string bob = this->student("bob");
    // Carl only gets an account here; bob is still the one logged in.
    ASSERT_TRUE(this->registered("carl", "carl-pw").endProgram);
    const LoginOutcome late = this->store().logIn(this->login("carl"), "carl-pw", gone);
    EXPECT_FALSE(late.openMenu);
    EXPECT_TRUE(late.student.empty());
    // If carl's late login had taken the seat, bob would get the refusal notice here instead of
    // the usual one.
    EXPECT_EQ(this->store().grades(bob).notice, listed);
}

TYPED_TEST(LabStoreContract, SavesOnlyARegularFile) {
    const test::TempDir outside;
    const std::filesystem::path picture = outside.path() / "график.png";
    EXPECT_TRUE(this->store().saveOutside(picture, "PNG bytes").saved());
    std::ifstream in(picture, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "PNG bytes");

    // The target is an existing directory, so the write has to fail, and with a reason that can be
    // shown.
    const SaveResult intoFolder = this->store().saveOutside(outside.path(), "PNG bytes");
    EXPECT_EQ(intoFolder.status, SaveResult::Status::Failed);
    EXPECT_FALSE(intoFolder.reason.empty());
}

}  // namespace
}  // namespace trigtest
