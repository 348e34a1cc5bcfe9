// What only a seat on the school service meets: the service's answers told in the folder's
// words, its slowing of wrong passwords, its memory of a finished attempt and of sessions, a
// login nobody waits for any more; against a service of the test's own, then the real one.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "fakeService.h"
#include "protocol/protocol.h"
#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "remote/ServiceClient.h"
#include "remote/ServiceLabStore.h"
#include "remote/ServiceResultsStore.h"
#include "remote/waitText.h"
#include "support/TempDir.h"
#include "support/testService.h"
#include "testCertificates.h"

namespace trigtest {
namespace {

namespace p = protocol;
using test::FakeService;
using test::TestService;

// One row of the table below: a wait in seconds and the exact Russian words expected for it.
struct Wait {
    int seconds;
    const char* text;
};

class WaitTextTest : public ::testing::TestWithParam<Wait> {};

TEST_P(WaitTextTest, ReadsAsRussian) { EXPECT_EQ(waitText(GetParam().seconds), GetParam().text); }

// The rows walk the Russian plural forms. 21 takes the singular as 1 does, 32 goes with 2 and 4,
// while 11 and 14 take the form of 5 in spite of their last digit. Zero is told as one second.
// From 60 on the minutes are split off, so 90 gives 1 minute 30 seconds, and an even count such as
// 60 or 300 leaves the seconds out.
INSTANTIATE_TEST_SUITE_P(Remote, WaitTextTest,
                         ::testing::Values(Wait{0, "1 секунду"}, Wait{1, "1 секунду"}, Wait{2, "2 секунды"},
                                           Wait{4, "4 секунды"}, Wait{5, "5 секунд"}, Wait{11, "11 секунд"},
                                           Wait{14, "14 секунд"}, Wait{15, "15 секунд"}, Wait{21, "21 секунду"},
                                           Wait{32, "32 секунды"}, Wait{60, "1 минуту"},
                                           Wait{90, "1 минуту 30 секунд"}, Wait{125, "2 минуты 5 секунд"},
                                           Wait{300, "5 минут"}),
                         [](const ::testing::TestParamInfo<Wait>& tested) {
                             // googletest allows only letters, digits and underscores in these
                             // names and wants them unique, so no two rows may have the same
                             // number of seconds.
                             return std::to_string(tested.param.seconds) + "_seconds";
                         });

// The certificates are made on the first call and shared by the tests after it. The folder is
// declared before them because they are made in its path, and since statics are destroyed in
// reverse order it also outlives them. Scripted hands out a pointer into this object, so it has to
// be returned by reference and never by copy.
const test::TestCertificates& certificates() {
    static const test::TempDir folder;
    static const test::TestCertificates made(folder.path());
    return made;
}

// A service of the test's own that answers each path with what the test put there.
class Scripted {
public:
    // The handler captures this and reads the mutex and the map, so both have to exist before the
    // service is built and outlast it. The order of the members below sees to that.
    Scripted()
        : m_service(&certificates().service(),
                    [this](const httplib::Request& request, httplib::Response& response, FakeService&) {
                        // The lock is shared with answer(), which a test may call between requests
                        // while the service is up.
                        std::lock_guard lock(m_mutex);
                        const auto found = m_answers.find(request.path);
                        // A path without a scripted answer gets an empty JSON object. The log-out
                        // paths rely on this: no test scripts them, they are only looked up
                        // afterwards in arrived().
                        if (found == m_answers.end()) return test::answerJson(response, "{}");
                        test::answerJson(response, found->second.first, found->second.second);
                    }) {}

    // A second call for the same path replaces the first answer, which is how a test changes the
    // service's mind halfway. The status is 200 unless a refusal is being played.
    void answer(const std::string& path, const std::string& json, int status = 200) {
        std::lock_guard lock(m_mutex);
        m_answers[path] = {json, status};
    }
    // Each call makes a new client that checks the service against the test's own root certificate
    // and waits at most 5 seconds. The store under test takes ownership of it.
    std::unique_ptr<ServiceClient> client() const {
        return std::make_unique<ServiceClient>(*parseServiceAddress(m_service.url()).address,
                                               certificates().root().certificate.string(), 5);
    }
    // Filters the requests by path and keeps their order, so tests can take [0] as the earlier
    // request and [1] as the later one.
    std::vector<test::ArrivedRequest> arrived(const std::string& path) const {
        std::vector<test::ArrivedRequest> found;
        for (const auto& request : m_service.arrived()) {
            if (request.path == path) found.push_back(request);
        }
        return found;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, int>> m_answers;
    // Declared last on purpose: members are destroyed in reverse order, so the service goes before
    // the map and the mutex its handler uses.
    FakeService m_service;
};

using Marks = std::array<FieldMark, 4>;

// One answer of the service to a registration, and what the student should see for it.
struct Registered {
    // Sent as it stands in the answer, and also turned into the test's name.
    const char* status;
    const char* notice;
    // In the order of the form's fields: surname, first name, login, password. The third mark is
    // therefore the login's.
    Marks marks;
    bool ends;
    const char* noticeText;  // expected, or nullptr for the folder's own notice
};

// googletest finds this by argument-dependent lookup. Without it a failure would print the bytes
// of the struct, pointers included.
void PrintTo(const Registered& registered, std::ostream* out) { *out << registered.status; }

class RegistrationAnswerTest : public ::testing::TestWithParam<Registered> {};

TEST_P(RegistrationAnswerTest, IsToldAsAFolderTellsIt) {
    Scripted service;
    service.answer(p::registerPath, p::encode(p::RegistrationAnswer{GetParam().status, GetParam().notice}));
    ServiceLabStore seat(service.client(), "pc");
    const RegistrationForm form{"Иванова", "Анна", "ann", "pw"};
    // The seat's own check runs first and its outcome is passed on, because registerStudent sends
    // the form only when that check has let it through.
    const RegistrationOutcome checked = checkRegistrationForm(form);
    const RegistrationOutcome outcome = seat.registerStudent(form, checked, {});
    EXPECT_EQ(outcome.marks, GetParam().marks);
    EXPECT_EQ(outcome.endProgram, GetParam().ends);
    ASSERT_TRUE(outcome.notice);
    // With nullptr only the presence of a notice is checked, not its words.
    if (GetParam().noticeText) {
        EXPECT_EQ(outcome.notice->text, GetParam().noticeText);
    }
    // The form went as the student typed it.
    const auto sent = service.arrived(p::registerPath);
    // Exactly one request: a registration repeated by the seat would show up here as a second one.
    ASSERT_EQ(sent.size(), 1U);
    const std::optional<p::Registration> form2 = p::decode<p::Registration>(sent[0].body);
    ASSERT_TRUE(form2);
    EXPECT_EQ(form2->surname, "Иванова");
    EXPECT_EQ(form2->login, "ann");
}

constexpr FieldMark ok = FieldMark::Ok;
constexpr FieldMark question = FieldMark::Question;
const Marks allOk{ok, ok, ok, ok};

// A new status of the protocol needs a row here. "taken" puts the question mark on the login
// alone, and "invalid" shows the service's own notice word for word without marking the login at
// all. Only the two statuses that created an account end the program.
INSTANTIATE_TEST_SUITE_P(
    Remote, RegistrationAnswerTest,
    ::testing::Values(
        Registered{"registered", "", allOk, true,
                   "Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим ЛОГИНОМ  и  "
                   "ПАРОЛЕМ"},
        // The first account has nothing to compare its login with: the folder leaves it unmarked.
        Registered{"first", "", Marks{ok, ok, FieldMark::Unchanged, ok}, true, nullptr},
        Registered{"taken", "", Marks{ok, ok, question, ok}, false, "Такой ЛОГИН уже есть"},
        Registered{"invalid", "Поле «Логин» слишком длинное.", Marks{ok, ok, FieldMark::Unchanged, ok}, false,
                   "Поле «Логин» слишком длинное."}),
    [](const ::testing::TestParamInfo<Registered>& tested) {
        std::string name;
        // The cast matters because std::isalnum is undefined for a negative char. Each other
        // character becomes an underscore, as googletest accepts nothing else in a name.
        for (const char* c = tested.param.status; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A status outside the known ones must not pass for a success. The student gets the
// communication-error notice, which names in brackets the exchange that went wrong, here the
// registration.
TEST(ServiceLabStoreTest, AnUnknownRegistrationAnswerIsAFailureNotice) {
    Scripted service;
    service.answer(p::registerPath, p::encode(p::RegistrationAnswer{"accepted?", ""}));
    ServiceLabStore seat(service.client(), "pc");
    const RegistrationForm form{"Иванова", "Анна", "ann", "pw"};
    const RegistrationOutcome outcome = seat.registerStudent(form, checkRegistrationForm(form), {});
    ASSERT_TRUE(outcome.notice);
    EXPECT_EQ(outcome.notice->title, "Ошибка связи с сервером школы");
    EXPECT_NE(outcome.notice->text.find("ответил не так, как ожидалось (регистрация)"), std::string::npos);
}

TEST(ServiceLabStoreTest, AFormTheSeatsChecksRefuseIsNeverSent) {
    Scripted service;
    ServiceLabStore seat(service.client(), "pc");
    // The empty surname is what the seat's own check refuses.
    const RegistrationForm form{"", "Анна", "ann", "pw"};
    const RegistrationOutcome checked = checkRegistrationForm(form);
    // Makes sure the form really is refused locally. Otherwise the test would prove nothing about
    // what is left unsent.
    ASSERT_FALSE(readyToStore(checked));
    const RegistrationOutcome outcome = seat.registerStudent(form, checked, {});
    // The outcome of the local check comes back unchanged, marks and notice alike.
    EXPECT_EQ(outcome.marks, checked.marks);
    EXPECT_EQ(outcome.notice, checked.notice);
    EXPECT_TRUE(service.arrived(p::registerPath).empty());
}

TEST(ServiceLabStoreTest, RepeatedWrongPasswordsSayHowLongToWait) {
    Scripted service;
    // The 90 seconds of the answer come out in the notice through the same wording as the table
    // above: 1 minute 30 seconds.
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"slowed", "", 90}));
    ServiceLabStore seat(service.client(), "pc");
    const LoginOutcome slowed = seat.logIn("ann", "pw", {});
    EXPECT_FALSE(slowed.openMenu);
    // A slowed login still counts as a found account, so the status lines say the name was found
    // and the entry was not made.
    EXPECT_TRUE(slowed.accountFound);
    EXPECT_EQ(slowed.lines, (StatusLines{"", "ИМЯ  НАЙДЕНО", "ВХОД  НЕ  ВЫПОЛНЕН"}));
    ASSERT_TRUE(slowed.notice);
    EXPECT_EQ(*slowed.notice, (Notice{"Слишком много неверных паролей подряд для логина «ann». Сервер школы примет "
                                      "следующую попытку входа через 1 минуту 30 секунд.",
                                      "Вход не выполнен"}));
}

TEST(ServiceLabStoreTest, ALoginNobodyWaitsForIsEndedAndTheSeatKeepsItsOwn) {
    Scripted service;
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "first-token", 0}));
    ServiceLabStore seat(service.client(), "pc");
    ASSERT_TRUE(seat.logIn("ann", "pw", {}).openMenu);

    // The service will accept this login too, so it has opened a session that somebody must end.
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "late-token", 0}));
    int asked = 0;
    // Wanted when the call starts, gone by the time it is answered.
    const LoginOutcome late = seat.logIn("bob", "pw", [&] { return ++asked == 1; });
    EXPECT_FALSE(late.openMenu);
    // The late answer must not replace the student already at the seat: ann stays, although the
    // service said "ok" to bob.
    EXPECT_EQ(seat.student(), "ann");
    const auto ended = service.arrived(p::logOutPath);
    ASSERT_EQ(ended.size(), 1U);
    // The session ended is the one just opened for bob, not ann's. The token in the header is what
    // tells them apart.
    EXPECT_EQ(ended[0].authorization, "Bearer late-token");

    // A new login that is wanted ends the seat's earlier session.
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "carl-token", 0}));
    ASSERT_TRUE(seat.logIn("carl", "pw", {}).openMenu);
    ASSERT_EQ(service.arrived(p::logOutPath).size(), 2U);
    // Index 1, because the late session's log-out is already at index 0. ann's session is ended
    // only now, once carl has taken her place.
    EXPECT_EQ(service.arrived(p::logOutPath)[1].authorization, "Bearer first-token");
}

TEST(ServiceLabStoreTest, ASessionTheServiceNoLongerKnowsAsksForANewLogin) {
    Scripted service;
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "token", 0}));
    // The refusal carries both the 401 status and the protocol's code for an unknown session, the
    // answer a seat gets when its token is no longer valid.
    service.answer(p::startPath, p::encode(p::Refusal{"Сеанс не найден.", p::noSession}), 401);
    ServiceLabStore seat(service.client(), "pc");
    ASSERT_TRUE(seat.logIn("ann", "pw", {}).openMenu);
    const StartedAttempt attempt = seat.startAttempt("ann");
    EXPECT_FALSE(attempt.drawn);
    ASSERT_TRUE(attempt.notice);
    EXPECT_EQ(*attempt.notice, (Notice{"Сервер школы не узнал ваш вход в программу. Войдите в программу ещё раз.",
                                       "Ошибка связи с сервером школы"}));
    // The seat no longer acts for anyone, as the notice says.
    EXPECT_TRUE(seat.student().empty());
    EXPECT_TRUE(seat.grades("ann").notice.text.starts_with("Оценки не показаны: не найден ученик"));
    // Nothing is left to end at the close.
    EXPECT_TRUE(service.arrived(p::logOutPath).empty());
}

// The status "finished", unlike "graded", means the attempt already had its grade. The seat
// answers as if graded and ends the program, but shows the warning about a repeated finish instead
// of a grade.
TEST(ServiceLabStoreTest, AFinishTheServiceHadGradedGetsTheRepeatWarning) {
    Scripted service;
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "token", 0}));
    service.answer(p::startPath, p::encode(p::StartAnswer{12, 2}));
    service.answer(p::finishPath, p::encode(p::FinishAnswer{"finished", 0, "", ""}));
    ServiceLabStore seat(service.client(), "pc");
    ASSERT_TRUE(seat.logIn("ann", "pw", {}).openMenu);
    const StartedAttempt attempt = seat.startAttempt("ann");
    AnswerSheet sheet;
    // The first and the last box are ticked to pin down the order of the string sent: box n stands
    // at position n, so 1 and 21 give a one at each end with 19 zeros between.
    sheet.setTicked(1, true);
    sheet.setTicked(21, true);
    const FinishOutcome again = seat.finishAttempt(attempt, false, sheet, "ann");
    EXPECT_TRUE(again.graded);
    EXPECT_TRUE(again.endProgram);
    EXPECT_EQ(again.notice, repeatedFinishNotice());
    const std::optional<p::Finish> sent = p::decode<p::Finish>(service.arrived(p::finishPath).at(0).body);
    ASSERT_TRUE(sent);
    // The number comes from the start answer, 12, and is what ties the finish to its attempt.
    EXPECT_EQ(sent->attempt, 12);
    EXPECT_EQ(sent->boxes, "100000000000000000001");
}

TEST(ServiceLabStoreTest, ADrawOrAGradeOutsideTheTestIsNoAnswer) {
    Scripted service;
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "token", 0}));
    // 6 names no variant of the test, and the grade 9 in the next answer is no grade. Both answers
    // decode well, so only the seat's check of the values can stop them.
    service.answer(p::startPath, p::encode(p::StartAnswer{12, 6}));
    service.answer(p::finishPath, p::encode(p::FinishAnswer{"graded", 9, "", "6"}));
    ServiceLabStore seat(service.client(), "pc");
    ASSERT_TRUE(seat.logIn("ann", "pw", {}).openMenu);
    const StartedAttempt drawn = seat.startAttempt("ann");
    EXPECT_FALSE(drawn.drawn);
    ASSERT_TRUE(drawn.notice);
    EXPECT_NE(drawn.notice->text.find("начало теста"), std::string::npos) << drawn.notice->text;
    // The attempt is built by hand because the start was refused and left nothing to finish.
    const FinishOutcome graded = seat.finishAttempt(StartedAttempt{drawnVariant(1), 12, {}}, false,
                                                    AnswerSheet{}, "ann");
    EXPECT_FALSE(graded.graded);
    EXPECT_NE(graded.notice.text.find("окончание теста"), std::string::npos) << graded.notice.text;
}

// A start answer as a service, or whoever stands in its place, might send it.
struct StartAnswered {
    // Shown when a test fails, and turned into the test's name, so it has to stay unique after
    // punctuation and spaces become underscores.
    const char* name;
    std::string json;
    bool shown;  // the attempt begins with the texts sent (or, without them, the seat's own)
};

void PrintTo(const StartAnswered& answered, std::ostream* out) { *out << answered.name; }

// Copies a variant's texts into the vector form the protocol uses, so that both sides can be
// compared with ==.
std::vector<std::string> textsOf(const Variant& variant) {
    return {variant.texts.begin(), variant.texts.end()};
}

// A generated-looking variant: 24 texts and 24 spoken ones, changed by `change`.
std::string startJson(
    int variant, const std::function<void(std::vector<std::string>&, std::vector<std::string>&)>& change) {
    // The texts are those of variant 2 whatever number is sent, and the first one is changed as
    // well. A seat that showed its own texts for the number instead of those sent would therefore
    // fail the comparison.
    const DrawnVariant fixed = drawnVariant(2);
    std::vector<std::string> texts = textsOf(fixed.texts);
    std::vector<std::string> spoken = textsOf(fixed.spoken);
    texts[0] = "y = 2sin(3x + П/6) − 1";
    // Rows that pass {} give an empty function, which must not be called. Their texts go out as
    // prepared above.
    if (change) change(texts, spoken);
    return p::encode(p::StartAnswer{41, variant, texts, spoken});
}

// A fixed number may come without texts, since an older service sends none and the seat has its
// own. A generated identity may not. Identities have six digits, so 99999 and 1000000 fall just
// outside on either side. Texts and spoken texts are broken separately, in number, length and
// content, because a fault in either one must refuse the whole answer. The last three rows are
// written as raw JSON, as encode could not produce those shapes.
const StartAnswered startAnswers[] = {
    {"an identity with its texts", startJson(123456, {}), true},
    {"a fixed number with texts", startJson(3, {}), true},
    {"a fixed number from an older service", p::encode(p::StartAnswer{41, 4}), true},
    {"an identity from a service that sends no texts", p::encode(p::StartAnswer{41, 123456}), false},
    {"a number that names no variant", startJson(6, {}), false},
    {"an identity one digit short", startJson(99999, {}), false},
    {"an identity one digit long", startJson(1000000, {}), false},
    {"a text short", startJson(123456, [](auto& texts, auto&) { texts.pop_back(); }), false},
    {"a text more", startJson(123456, [](auto& texts, auto&) { texts.push_back("лишний"); }), false},
    {"a spoken text short", startJson(123456, [](auto&, auto& spoken) { spoken.pop_back(); }), false},
    {"no spoken texts", startJson(123456, [](auto&, auto& spoken) { spoken.clear(); }), false},
    {"spoken texts without texts", startJson(123456, [](auto& texts, auto&) { texts.clear(); }), false},
    {"an empty text", startJson(123456, [](auto& texts, auto&) { texts[5].clear(); }), false},
    {"a text of a kilobyte", startJson(123456, [](auto& texts, auto&) { texts[3] = std::string(1024, 'x'); }),
     false},
    {"a spoken text of a kilobyte",
     startJson(123456, [](auto&, auto& spoken) { spoken[3] = std::string(1024, 'x'); }), false},
    {"a line break in a text", startJson(123456, [](auto& texts, auto&) { texts[1] = "[0; П]\nнажмите 3"; }),
     false},
    {"a nul in a spoken text",
     startJson(123456, [](auto&, auto& spoken) { spoken[0] = std::string("синус") + '\0'; }), false},
    {"a text that is not UTF-8", R"({"attempt":41,"variant":123456,"texts":["\xff"],"spoken":[]})", false},
    {"texts that are numbers",
     R"({"attempt":41,"variant":123456,"texts":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24],"spoken":[]})",
     false},
    {"texts that are one text", R"({"attempt":41,"variant":123456,"texts":"y = sin x","spoken":"синус"})",
     false},
};

class StartAnswerTest : public ::testing::TestWithParam<StartAnswered> {};

TEST_P(StartAnswerTest, OnlyAVariantOfTheTestWithTextsThatFitIsShown) {
    Scripted service;
    service.answer(p::logInPath, p::encode(p::LogInAnswer{"ok", "token", 0}));
    service.answer(p::startPath, GetParam().json);
    ServiceLabStore seat(service.client(), "pc");
    ASSERT_TRUE(seat.logIn("ann", "pw", {}).openMenu);
    const StartedAttempt attempt = seat.startAttempt("ann");
    // Whatever is wrong with the answer, the student sees the same notice, naming the start of the
    // test, and no variant at all, not even the part that fitted.
    if (!GetParam().shown) {
        EXPECT_FALSE(attempt.drawn);
        ASSERT_TRUE(attempt.notice);
        EXPECT_EQ(attempt.notice->title, "Ошибка связи с сервером школы");
        EXPECT_NE(attempt.notice->text.find("ответил не так, как ожидалось (начало теста)"),
                  std::string::npos)
            << attempt.notice->text;
        return;
    }
    ASSERT_TRUE(attempt.drawn) << (attempt.notice ? attempt.notice->text : "");
    EXPECT_FALSE(attempt.notice);
    EXPECT_EQ(attempt.id, 41);
    // The expected values are read back from the JSON that was sent, so the table needs no second
    // copy of them.
    const auto sent = p::decode<p::StartAnswer>(GetParam().json);
    EXPECT_EQ(attempt.drawn->number, sent->variant);
    // Only the fixed number from an older service comes here: with no texts sent, the seat's own
    // for that number are expected.
    if (sent->texts.empty()) {
        EXPECT_EQ(textsOf(attempt.drawn->texts), textsOf(drawnVariant(sent->variant).texts));
        EXPECT_EQ(textsOf(attempt.drawn->spoken), textsOf(drawnVariant(sent->variant).spoken));
    } else {
        EXPECT_EQ(textsOf(attempt.drawn->texts), sent->texts);
        EXPECT_EQ(textsOf(attempt.drawn->spoken), sent->spoken);
    }
}

INSTANTIATE_TEST_SUITE_P(Remote, StartAnswerTest, ::testing::ValuesIn(startAnswers),
                         [](const ::testing::TestParamInfo<StartAnswered>& tested) {
                             std::string name;
                             for (const char* c = tested.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Guards the other side of the checks: limits on length or characters that are too tight would
// refuse the program's own variants. It calls drawnFromService directly, without a service.
TEST(ServiceLabStoreTest, EveryVariantTheProgramMakesPassesTheSeatsChecks) {
    std::vector<int> numbers;
    for (int number = 1; number <= variantCount; ++number) numbers.push_back(number);
    // The fixed variants are all tried. Of the generated ones it takes the first 200 and the very
    // last, so both ends of the range are covered.
    for (int identity = firstGeneratedIdentity; identity < firstGeneratedIdentity + 200; ++identity)
        numbers.push_back(identity);
    numbers.push_back(lastGeneratedIdentity);
    for (const int number : numbers) {
        const DrawnVariant drawn = drawnVariant(number);
        const std::optional<DrawnVariant> checked =
            drawnFromService(p::StartAnswer{1, number, textsOf(drawn.texts), textsOf(drawn.spoken)});
        ASSERT_TRUE(checked) << number;
        EXPECT_EQ(textsOf(checked->texts), textsOf(drawn.texts));
    }
}

// A read that finds its session ended logs in once more by itself and tries again, then gives up.
// The password comes from the callback, which stands for the environment here.
TEST(ServiceResultsStoreTest, AnEndedTeachersSessionIsOpenedAgainWithTheEnvironmentsPassword) {
    Scripted service;
    service.answer(p::teacherLogInPath, p::encode(p::LogInAnswer{"ok", "teacher-1", 0}));
    service.answer(p::resultsPath, p::encode(p::Refusal{"Сеанс не найден.", p::noSession}), 401);
    int asked = 0;
    {
        // The inner block makes the store go before the log-outs are counted, since its session is
        // ended by its destructor.
        ServiceResultsStore store(service.client(), [&]() -> std::optional<std::string> {
            ++asked;
            return std::string("учитель");
        });
        const ResultsRead first = store.readResults();
        // Opened, refused as ended, opened again, refused again: told, and the password asked for.
        EXPECT_FALSE(first.snapshot);
        // Two questions and two reads show that there is exactly one retry: a service that goes on
        // refusing must not keep the store in a loop.
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(service.arrived(p::resultsPath).size(), 2U);

        // The same store recovers once the service answers properly, so the earlier failure has
        // not left it unusable.
        service.answer(p::resultsPath, p::encode(p::ResultsAnswer{{{"ann", "Иванова", "Анна"}}, {}}));
        const ResultsRead second = store.readResults();
        ASSERT_TRUE(second.snapshot) << second.error;
        EXPECT_EQ(second.snapshot->accounts.size(), 1U);
    }
    const auto logins = service.arrived(p::teacherLogInPath);
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(p::decode<p::TeacherLogIn>(logins[0].body)->password, "учитель");
    // The teacher's session ends with the store.
    ASSERT_EQ(service.arrived(p::teacherLogOutPath).size(), 1U);
}

TEST(ServiceResultsStoreTest, WithoutAPasswordTheTeachersOneIsAskedFor) {
    Scripted service;
    service.answer(p::teacherLogInPath, p::encode(p::LogInAnswer{"wrong", "", 0}));
    // An empty optional means that no password is known, which is different from a wrong one: the
    // store has to report it without calling the service.
    ServiceResultsStore store(service.client(), [] { return std::optional<std::string>(); });
    const ResultsRead read = store.readResults();
    EXPECT_TRUE(read.passwordNeeded);
    EXPECT_NE(read.error.find("нужен пароль учителя"), std::string::npos);
    // Nothing was sent without a password.
    EXPECT_TRUE(service.arrived(p::teacherLogInPath).empty());

    // open() with a password skips the callback, as when the teacher types it. The scripted answer
    // is still "wrong", so the password is needed again.
    const TeacherLogin typed = store.open(std::string("не тот"));
    EXPECT_FALSE(typed.ok);
    EXPECT_TRUE(typed.passwordNeeded);
    EXPECT_TRUE(typed.error.starts_with("Сервер школы не принял пароль учителя."));

    service.answer(p::teacherLogInPath, p::encode(p::LogInAnswer{"slowed", "", 40}));
    const TeacherLogin slowed = store.open(std::string("ещё"));
    // Being slowed is not the same as being wrong: the teacher is told to wait 40 seconds and is
    // not asked for another password.
    EXPECT_FALSE(slowed.passwordNeeded);
    EXPECT_NE(slowed.error.find("через 40 секунд"), std::string::npos) << slowed.error;
}

TEST(ServiceResultsStoreTest, TablesNotOfTheProtocolAreToldAndNeverShown) {
    Scripted service;
    service.answer(p::teacherLogInPath, p::encode(p::LogInAnswer{"ok", "teacher-1", 0}));
    ServiceResultsStore store(service.client(), [] { return std::string("pw"); });
    // In turn: a list in place of the object, an attempt number sent as a string, students as an
    // object, an empty body, and a first name that is a number. One bad field refuses the whole
    // table, so the teacher never sees part of it.
    for (const char* answer : {"[]", R"({"students":[],"results":[{"attempt":"1"}]})", R"({"students":{}})", "",
                               R"({"students":[{"login":"a","surname":"b","firstName":3}],"results":[]})"}) {
        service.answer(p::resultsPath, answer);
        const ResultsRead read = store.readResults();
        EXPECT_FALSE(read.snapshot) << answer;
        EXPECT_NE(read.error.find("ответил не так, как ожидалось (результаты)"), std::string::npos) << read.error;
    }
}

TEST(ServiceResultsStoreTest, AClassChangeTheServiceAnswersOutOfTheProtocolOrRefusesIsToldAndNotTakenAsDone) {
    Scripted service;
    service.answer(p::teacherLogInPath, p::encode(p::LogInAnswer{"ok", "teacher-1", 0}));
    ServiceResultsStore store(service.client(), [] { return std::string("pw"); });
    // The second answer says "changed" but lacks the other fields, the third refuses without
    // giving a reason, and the fourth has a status the protocol does not know. None of them may be
    // reported as a change made.
    for (const char* answer :
         {"{}", R"({"status":"changed"})", R"({"status":"refused","error":"","unknown":[]})",
          R"({"status":"done","error":"","unknown":[]})"}) {
        service.answer(p::classRenamePath, answer);
        const ClassChange change = store.renameClass("7А", "7Б");
        EXPECT_FALSE(change.changed) << answer;
        EXPECT_TRUE(change.error.starts_with("Классы не изменены.")) << change.error;
        EXPECT_NE(change.error.find("(классы учеников)"), std::string::npos) << change.error;
    }
    // The service's own refusal is shown as it is.
    service.answer(p::classAssignPath, p::encode(p::Refusal{"Не больше 5000 учеников за раз.", p::tooLarge}),
                   413);
    // Compared whole, so the store must add nothing of its own in front of the service's words,
    // unlike the malformed answers above.
    EXPECT_EQ(store.assignClass({"ann"}, "7А").error, "Не больше 5000 учеников за раз.");
    // A refusal in the folder's words comes back whole, with its unknown logins.
    service.answer(p::classImportPath, p::encode(p::ClassChangeAnswer{"refused", "Нет ученика.", {"ghost"}}));
    // This refusal arrives with status 200 as an ordinary answer, so it is the status field inside
    // that keeps it from counting as changed.
    const ClassChange refused = store.importClasses({{"ghost", "7А"}});
    EXPECT_FALSE(refused.changed);
    EXPECT_EQ(refused.error, "Нет ученика.");
    EXPECT_EQ(refused.unknownLogins, std::vector<std::string>{"ghost"});
    const auto sent = service.arrived(p::classImportPath);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].authorization, "Bearer teacher-1");
    EXPECT_EQ(p::decode<p::ClassImport>(sent[0].body)->rows.at(0).name, "7А");
}

// --- The real service ------------------------------------------------------------------

std::unique_ptr<ServiceClient> realClient(const std::string& ca = TestService::ca(), int waitSeconds = 10) {
    return std::make_unique<ServiceClient>(*parseServiceAddress(TestService::url()).address, ca, waitSeconds);
}

// Ticks the right option of each question from 2 to the last and leaves question 1 without a tick.
// The tests below expect this sheet to be graded "5".
AnswerSheet keySheet(int variantNumber) {
    AnswerSheet sheet;
    const AnswerKey key = keyFor(variantNumber);
    for (int q = 2; q <= questionCount; ++q) sheet.setTicked(AnswerSheet::checkNoFor(q, key.optionFor(q)), true);
    return sheet;
}

class RealServiceTest : public ::testing::Test {
protected:
    // Stands in SetUp so that it takes effect before the body of each test in this group.
    void SetUp() override { TRIGTEST_NEEDS_SERVICE(); }

    // Registers a new student and logs in at the given seat. The login is unique because the
    // accounts live in a service shared by the tests, where a repeated one would be answered as
    // taken. It uses EXPECT, as ASSERT cannot be used in a function that returns a value.
    std::string loggedIn(ServiceLabStore& seat, const std::string& password = "pw") {
        const std::string login = TestService::unique("sl");
        const RegistrationForm form{"Петров", "Пётр", login, password};
        EXPECT_TRUE(seat.registerStudent(form, checkRegistrationForm(form), {}).endProgram);
        EXPECT_TRUE(seat.logIn(login, password, {}).openMenu);
        return login;
    }
    // Opens a session of its own on each call. It ends when the caller lets go of the store.
    std::unique_ptr<ServiceResultsStore> teacher() {
        auto store = std::make_unique<ServiceResultsStore>(realClient(), [] { return TestService::teacherPassword(); });
        EXPECT_TRUE(store->open().ok);
        return store;
    }
};

TEST_F(RealServiceTest, AnAttemptTheServiceFinishedIsNotGradedAgainAndKeepsTheSeatAndVariant) {
    const std::string host = TestService::unique("kab-7-pc");
    ServiceLabStore seat(realClient(), host);
    const std::string login = loggedIn(seat);
    const StartedAttempt attempt = seat.startAttempt(login);
    ASSERT_TRUE(attempt.drawn);
    EXPECT_GT(attempt.id, 0);
    ASSERT_TRUE(seat.finishAttempt(attempt, false, keySheet(attempt.drawn->number), login).graded);
    // Even a window that lost track of it (a finish whose answer did not arrive) is refused.
    const FinishOutcome again = seat.finishAttempt(attempt, false, AnswerSheet{}, login);
    EXPECT_TRUE(again.graded);
    EXPECT_TRUE(again.endProgram);
    EXPECT_EQ(again.notice.title, "ВНИМАНИЕ");
    EXPECT_EQ(seat.grades(login).lines, (StatusLines{"Полученные Вами оценки: ", "5"}));

    const std::unique_ptr<ServiceResultsStore> tables = teacher();
    // Goes past the store and calls the service with the store's client and token, because the
    // check needs the raw rows with their host and attempt number.
    const p::ResultsAnswer answer = tables->client().call<p::ResultsAnswer>(p::resultsPath, p::emptyRequest(),
                                                                            tables->token(), "результаты");
    bool found = false;
    for (const p::Result& result : answer.results) {
        // The tables also hold the results of other tests, so only this login's rows count.
        if (result.login != login) continue;
        found = true;
        EXPECT_EQ(result.host, host);
        EXPECT_EQ(result.variant, attempt.drawn->number);
        EXPECT_EQ(result.attempt, attempt.id);
        EXPECT_EQ(result.grade, "5");
    }
    // Without this the test would pass even if the loop had met no row of the student.
    EXPECT_TRUE(found);
}

TEST_F(RealServiceTest, OnAGeneratingServiceTheSeatShowsTheDrawnIdentityAndTheTeacherSeesItAndTheUnfinished) {
    const std::string url = TestService::read("url-generated");
    if (url.empty()) GTEST_SKIP() << "the fixture runs no generating service";
    ServiceLabStore seat(
        std::make_unique<ServiceClient>(*parseServiceAddress(url).address, TestService::ca(), 10), "gen-pc");
    const std::string login = loggedIn(seat);
    // Started and then left for good: this one has to turn up among the unfinished attempts, and
    // the next one among the grades.
    const StartedAttempt left = seat.startAttempt(login);
    const StartedAttempt attempt = seat.startAttempt(login);
    ASSERT_TRUE(left.drawn && attempt.drawn);
    ASSERT_TRUE(isGeneratedIdentity(attempt.drawn->number)) << attempt.drawn->number;
    // The service's engine and the seat's make the same variant of an identity.
    const DrawnVariant own = drawnVariant(attempt.drawn->number);
    EXPECT_EQ(textsOf(attempt.drawn->texts), textsOf(own.texts));
    EXPECT_EQ(textsOf(attempt.drawn->spoken), textsOf(own.spoken));
    const FinishOutcome finished = seat.finishAttempt(attempt, false, keySheet(attempt.drawn->number), login);
    ASSERT_TRUE(finished.graded) << finished.notice.text;
    EXPECT_EQ(seat.grades(login).lines, (StatusLines{"Полученные Вами оценки: ", "5"}));

    // teacher() connects to the usual address and not to the generating one, so this read passes
    // only if both serve the same tables. The store is gone after this line, and the result read
    // stays usable.
    const ResultsRead read = teacher()->readResults();
    ASSERT_TRUE(read.snapshot) << read.error;
    const ReportSnapshot& tables = *read.snapshot;
    std::vector<std::uint32_t> graded;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (tables.login(i) == login) graded.push_back(tables.details(i).variant);
    }
    // Comparing whole lists also proves that there is exactly one graded row, so the attempt left
    // behind has not been graded too.
    EXPECT_EQ(graded, std::vector<std::uint32_t>{static_cast<std::uint32_t>(attempt.drawn->number)});
    std::vector<std::uint32_t> unfinished;
    for (std::size_t i = 0; i < tables.unfinishedCount(); ++i) {
        if (tables.unfinishedLogin(i) != login) continue;
        unfinished.push_back(tables.unfinished(i).variant);
        EXPECT_EQ(tables.unfinished(i).score, 0);
        EXPECT_GE(tables.unfinished(i).year, 2026);
    }
    EXPECT_EQ(unfinished, std::vector<std::uint32_t>{static_cast<std::uint32_t>(left.drawn->number)});
}

TEST_F(RealServiceTest, ASeatsSessionEndsWhenTheProgramCloses) {
    const std::string host = TestService::unique("closing-pc");
    // Counts the sessions the service holds for this host. The host name is unique, so neither the
    // teacher's session opened for the count nor other seats can disturb it.
    const auto open = [&] {
        const SessionsRead read = teacher()->sessions();
        EXPECT_TRUE(read.ok) << read.error;
        int count = 0;
        for (const p::Session& session : read.sessions) count += session.host == host;
        return count;
    };
    {
        // The block stands for the program's run: leaving it destroys the seat, which has to end
        // its session by then.
        ServiceLabStore seat(realClient(), host);
        loggedIn(seat);
        EXPECT_EQ(open(), 1);
    }
    EXPECT_EQ(open(), 0);
}

TEST_F(RealServiceTest, TheServiceWithAnotherRootsCertificateNeverSeesThePassword) {
    // A unique password makes the search of the log below conclusive, as no other test could have
    // left the same text there.
    const std::string password = TestService::unique("never-sent-");
    ServiceLabStore seat(realClient(TestService::otherCa()), "pc");
    const LoginOutcome login = seat.logIn("ann", password, {});
    ASSERT_TRUE(login.notice);
    EXPECT_NE(login.notice->text.find("сертификат сервера школы не подтверждён"), std::string::npos)
        << login.notice->text;
    // The notice also gives the path of the certificate file in use, so that whoever looks after
    // the seat knows which one to check.
    EXPECT_NE(login.notice->text.find(TestService::otherCa()), std::string::npos) << login.notice->text;

    ServiceResultsStore store(realClient(TestService::otherCa()), [] { return std::optional<std::string>(); });
    const TeacherLogin teacher = store.open(TestService::teacherPassword());
    EXPECT_FALSE(teacher.ok);
    EXPECT_NE(teacher.error.find("сертификат сервера школы не подтверждён"), std::string::npos) << teacher.error;
    EXPECT_EQ(TestService::read("service.log").find(password), std::string::npos);
}

TEST_F(RealServiceTest, TheTeachersWrongPasswordIsAskedAgainAndTheRightOneReads) {
    ServiceResultsStore store(realClient(), [] { return std::optional<std::string>(); });
    // The failed login must leave the store usable: the same object is opened again with the right
    // password and then reads the tables.
    const TeacherLogin wrong = store.open(TestService::unique("wrong-"));
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.passwordNeeded);
    const TeacherLogin right = store.open(TestService::teacherPassword());
    ASSERT_TRUE(right.ok) << right.error;
    const ResultsRead read = store.readResults();
    EXPECT_TRUE(read.snapshot) << read.error;
}

}  // namespace
}  // namespace trigtest

namespace trigtest {
namespace {

// The service closes a connection left idle for its idle time (5 s by the fixture's settings):
// the next call, a teacher who took a while over the password say, is made all the same, and
// never ends the program through a write on the closed connection.
TEST(ServiceClientIdleTest, ACallAfterTheServiceClosedTheKeptConnectionIsMade) {
    TRIGTEST_NEEDS_SERVICE();
    ServiceClient client(*parseServiceAddress(test::TestService::url()).address, test::TestService::ca());
    // Opens the connection that the client keeps for its next call.
    EXPECT_EQ(client.health().service, "trigtest");
    // Longer than the 5 seconds of idle time, so the service has closed its end by the next call.
    // If the fixture's idle time is raised, this has to grow with it, or the test will pass
    // without meeting a closed connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    EXPECT_EQ(client.health().service, "trigtest");
}

}  // namespace
}  // namespace trigtest
