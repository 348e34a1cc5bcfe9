/*
 * Drives the school service in process, calling its request methods with encoded messages, and
 * checks the replies and, where a reply cannot show enough, the database rows. The fixture builds
 * a harness holding the service; its helpers register a student, log them in and put the session
 * token into the caller that later requests carry. Accounts, sessions and attempts outlive a
 * harness, so a test may swap in one with other settings and go on with the same seat. Logins are
 * made unique and rows are picked out by login, because tables may hold other tests' rows. The
 * connection pool tests at the end work on a pool directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "accounts/registerAccount.h"
#include "protocol/protocol.h"
#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "serviceHarness.h"

namespace trigtest::service::test {
namespace {

namespace p = trigtest::protocol;

// For answers that must come with status 200. Its checks are not fatal: on a bad status or an
// unreadable body the test is marked failed but goes on with a default Message, so later checks
// may fail as a consequence. Requests expected to be refused go through refusalCode or compare the
// status themselves.
template <typename Message>
Message decoded(const Reply& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body;
    const std::optional<Message> message = p::decode<Message>(reply.body);
    EXPECT_TRUE(message) << reply.body;
    return message.value_or(Message{});
}

// Does not look at the status. When the body is no refusal, the returned text carries that body,
// so a failing comparison prints what the service answered instead.
std::string refusalCode(const Reply& reply) {
    const auto refusal = p::decode<p::Refusal>(reply.body);
    return refusal ? refusal->code : "no refusal: " + reply.body;
}

// A student registered and logged in on the service, with the address they call from.
struct Seat {
    // The token is empty until loggedIn fills it, and is then held twice: here for checks on the
    // token itself, and in the caller for sending requests.
    std::string login, password, token;
    Caller caller;
};

// Tests reach the service through m_harness and may replace it midway to change the settings.
class SchoolServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRIGTEST_NEEDS_SERVICE();
        // The first argument is a function that edits the ServiceConfig before the service is
        // used; nullptr leaves the harness's own settings in place.
        m_harness = std::make_unique<Harness>(nullptr, false);
    }
    // Looks the service up through m_harness at each call, so after a swap it gives the new one. A
    // reference kept across a swap would dangle.
    SchoolService& service() { return m_harness->service(); }

    // Registers a fresh student and returns the seat without a session: the caller has an address
    // but an empty token.
    Seat registered(const std::string& address = "10.1.0.1") {
        Seat seat{TestService::unique("st"), TestService::unique("pw"), {}, {address, {}}};
        const auto answer = decoded<p::RegistrationAnswer>(
            service().registerStudent(seat.caller, p::encode(p::Registration{"Петрова", "Анна", seat.login, seat.password})));
        // Both statuses mean the account was made; a login already in use gives "taken" instead.
        EXPECT_TRUE(answer.status == "registered" || answer.status == "first") << answer.status;
        return seat;
    }
    // Registers and logs in from the same address. The host name "pc-7" is recorded with the
    // student's attempts, and the test of the teacher's results looks for it.
    Seat loggedIn(const std::string& address = "10.1.0.1") {
        Seat seat = registered(address);
        const auto answer =
            decoded<p::LogInAnswer>(service().logIn(seat.caller, p::encode(p::LogIn{seat.login, seat.password, "pc-7"})));
        EXPECT_EQ(answer.status, "ok");
        seat.token = answer.token;
        seat.caller.token = answer.token;
        return seat;
    }
    // Tries a password for the seat's login from a given address, using a new caller without a
    // token, so the seat's own session plays no part. Since decoded insists on 200, "wrong",
    // "unknown" and "slowed" are ordinary answers here, not error statuses.
    std::string logInStatus(const Seat& seat, const std::string& password, const std::string& address) {
        return decoded<p::LogInAnswer>(service().logIn({address, {}}, p::encode(p::LogIn{seat.login, password, "pc"})))
            .status;
    }

    // Assigning a new harness builds it before the old one is destroyed, so for a moment both
    // exist.
    std::unique_ptr<Harness> m_harness;
};

TEST_F(SchoolServiceTest, TheSeatsWholeStoryIsGradedByTheProgramsOwnGrader) {
    Seat seat = loggedIn();
    EXPECT_EQ(64u, seat.token.size());
    EXPECT_EQ(decoded<p::GradesAnswer>(service().grades(seat.caller)).grades, std::vector<std::string>{});

    // Collects the grade of each finished attempt in order, to be compared with the list the
    // service keeps.
    std::vector<std::string> grades;
    for (const char* boxes : {"100100100100100100100", "010010010010010010010", "000000000000000000000"}) {
        const auto started = decoded<p::StartAnswer>(service().startAttempt(seat.caller));
        ASSERT_GE(started.variant, 1);
        ASSERT_LE(started.variant, 5);
        AnswerSheet sheet;
        // Character i of the text is box i of the sheet, with '1' for a ticked box. The local
        // sheet and the text sent must agree in this order, or the expected score would belong to
        // another sheet.
        for (int i = 0; i < 21; ++i) sheet.boxes[static_cast<std::size_t>(i)] = boxes[i] == '1';
        // The variant is drawn at random, so no score can be written down beforehand. It is worked
        // out here with the grader for whichever variant came back.
        const Score expected = scoreAnswers(started.variant, sheet);
        const auto finished =
            decoded<p::FinishAnswer>(service().finishAttempt(seat.caller, p::encode(p::Finish{started.attempt, boxes})));
        EXPECT_EQ(finished.status, "graded");
        EXPECT_EQ(finished.score, expected.score);
        EXPECT_EQ(finished.errors, expected.errors);
        EXPECT_EQ(finished.grade, gradeForScore(expected.score));
        grades.push_back(finished.grade);
        // A second finish of the same attempt grades nothing.
        EXPECT_EQ(decoded<p::FinishAnswer>(
                      service().finishAttempt(seat.caller, p::encode(p::Finish{started.attempt, "111111111111111111111"})))
                      .status,
                  "finished");
    }
    // Exactly three grades, in the order they were earned: a second finish that had been graded
    // would add a fourth or change one.
    EXPECT_EQ(decoded<p::GradesAnswer>(service().grades(seat.caller)).grades, grades);

    // The caller still carries its token afterwards, so the refusals below show that the session
    // ended on the service's side.
    service().logOut(seat.caller);
    EXPECT_EQ(refusalCode(service().grades(seat.caller)), p::noSession);
    EXPECT_EQ(refusalCode(service().startAttempt(seat.caller)), p::noSession);
}

TEST_F(SchoolServiceTest, RegistrationGivesTheFolderStoresAnswers) {
    const Seat seat = registered();
    // The name and password differ from the first registration, so the login alone decides that it
    // is taken.
    EXPECT_EQ(decoded<p::RegistrationAnswer>(
                  service().registerStudent(seat.caller, p::encode(p::Registration{"Другая", "Фамилия", seat.login, "x"})))
                  .status,
              "taken");
    // A form the seat would never send: the same checks as a folder's, the same words.
    const RegistrationForm empty{"Петрова", "", TestService::unique("st"), "pw"};
    const auto refused = decoded<p::RegistrationAnswer>(service().registerStudent(
        seat.caller, p::encode(p::Registration{empty.surname, empty.firstName, empty.login, empty.password})));
    EXPECT_EQ(refused.status, "invalid");
    // The expected text is taken from the shared form check and not written out, so a reworded
    // notice needs no change here.
    EXPECT_EQ(refused.notice, checkRegistrationForm(empty).notice.value_or(Notice{}).text);
    const RegistrationForm lineBreak{"Пет\nрова", "Анна", TestService::unique("st"), "pw"};
    EXPECT_EQ(decoded<p::RegistrationAnswer>(
                  service().registerStudent(seat.caller, p::encode(p::Registration{lineBreak.surname, lineBreak.firstName,
                                                                                   lineBreak.login, lineBreak.password})))
                  .status,
              "invalid");
    // "unknown" and not "wrong": the refused form left no account behind.
    EXPECT_EQ(logInStatus(Seat{lineBreak.login, "pw", {}, {}}, "pw", "10.1.0.1"), "unknown");
}

TEST_F(SchoolServiceTest, PasswordsAreArgon2idWholeAndNeverCompared) {
    // A password longer than Blowfish's 72 bytes counts to its end.
    Seat seat{TestService::unique("st"), std::string(100, 'a') + "tail", {}, {"10.1.0.2", {}}};
    // Registers directly because registered() would choose its own short password.
    service().registerStudent(seat.caller, p::encode(p::Registration{"Петрова", "Анна", seat.login, seat.password}));
    // The password is 104 bytes long, 100 letters and then "tail". If only the first 72 bytes
    // counted, this prefix and the next one would both be let in.
    EXPECT_EQ(logInStatus(seat, std::string(100, 'a'), "10.1.0.2"), "wrong");
    EXPECT_EQ(logInStatus(seat, seat.password.substr(0, 72), "10.1.0.2"), "wrong");
    // Comes after two wrong guesses, so the harness's usual settings must not slow a third try.
    EXPECT_EQ(logInStatus(seat, seat.password, "10.1.0.2"), "ok");

    PgConnection database = fixtureDatabase();
    const std::string hash =
        database.query("SELECT password_hash FROM trigtest.accounts WHERE login = $1", {seat.login}).text(0, 0);
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    // Whoever read the hash cannot log in with it.
    EXPECT_EQ(logInStatus(seat, hash, "10.1.0.2"), "wrong");
}

TEST_F(SchoolServiceTest, AWrongPasswordIsAlwaysCountedAndAClassmateCannotKeepAStudentOutLong) {
    m_harness = std::make_unique<Harness>(
        [](ServiceConfig& c) {
            // Both limits are set to two wrong passwords, so the third try meets a wait. The
            // login's wait is capped at two seconds so that the test can sit it out.
            c.addressSlowAfter = 2;
            c.loginSlowAfter = 2;
            c.loginMaxWaitSeconds = 2;
        },
        false);
    const Seat victim = registered("10.2.0.1");
    // The classmate at another PC: after two wrong passwords their own address must wait.
    EXPECT_EQ(logInStatus(victim, "guess1", "10.2.0.99"), "wrong");
    EXPECT_EQ(logInStatus(victim, "guess2", "10.2.0.99"), "wrong");
    const auto slowed = decoded<p::LogInAnswer>(service().logIn({"10.2.0.99", {}}, p::encode(p::LogIn{victim.login, "g", ""})));
    EXPECT_EQ(slowed.status, "slowed");
    // The wait is far above the two-second cap on the login, so it must come from the address,
    // which that cap does not bound.
    EXPECT_GE(slowed.wait, 10);

    PgConnection database = fixtureDatabase();
    // Three tries were made but only two are counted: the slowed one was turned away without
    // adding a failure.
    EXPECT_EQ(database.query("SELECT failures FROM trigtest.accounts WHERE login = $1", {victim.login}).text(0, 0), "2");
    // The login itself waits, from every PC, but never longer than its bound: the student gets in.
    EXPECT_EQ(logInStatus(victim, victim.password, "10.2.0.1"), "slowed");
    // Slightly longer than the two-second cap, so the login's wait is over by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(logInStatus(victim, victim.password, "10.2.0.1"), "ok");
    // A successful login sets the count back to zero.
    EXPECT_EQ(database.query("SELECT failures FROM trigtest.accounts WHERE login = $1", {victim.login}).text(0, 0), "0");
}

TEST_F(SchoolServiceTest, AnAttemptIsOnlyItsOwnStudentsAndFinishedOnce) {
    Seat owner = loggedIn();
    Seat other = loggedIn("10.1.0.9");
    const auto started = decoded<p::StartAnswer>(service().startAttempt(owner.caller));
    const std::string sheet = p::encode(p::Finish{started.attempt, "100100100100100100100"});
    EXPECT_EQ(service().finishAttempt(other.caller, sheet).status, 404);
    // An attempt number that does not exist gets the same 404 as another student's attempt, so the
    // status does not tell the two apart.
    EXPECT_EQ(service().finishAttempt(other.caller, p::encode(p::Finish{started.attempt + 1000000, "100100100100100100100"})).status, 404);
    // The other student's try left the attempt open: its owner can still finish it.
    EXPECT_EQ(decoded<p::FinishAnswer>(service().finishAttempt(owner.caller, sheet)).status, "graded");
    EXPECT_EQ(decoded<p::GradesAnswer>(service().grades(other.caller)).grades.size(), 0u);
    EXPECT_EQ(decoded<p::GradesAnswer>(service().grades(owner.caller)).grades.size(), 1u);
    // A sheet is exactly the boxes of the test.
    for (const char* boxes : {"10010010010010010010", "1001001001001001001001", "10010010010010010010x", ""}) {
        const auto next = decoded<p::StartAnswer>(service().startAttempt(owner.caller));
        EXPECT_EQ(service().finishAttempt(owner.caller, p::encode(p::Finish{next.attempt, boxes})).status, 400) << boxes;
    }
}

TEST_F(SchoolServiceTest, TheVariantIsDrawnOnTheServiceOverAllFive) {
    Seat seat = loggedIn();
    // Six slots let the variant number serve as the index; slot 0 belongs to no variant and must
    // stay at zero.
    std::array<int, 6> drawn{};
    for (int i = 0; i < 200; ++i) {
        const Reply reply = service().startAttempt(seat.caller);
        const auto started = decoded<p::StartAnswer>(reply);
        ++drawn[static_cast<std::size_t>(started.variant)];
        // The answer an older service gave: the seat knows the fixed five's texts itself.
        ASSERT_TRUE(started.texts.empty() && started.spoken.empty()) << reply.body;
    }
    EXPECT_EQ(drawn[0], 0);
    // An even draw gives each variant about 40 of the 200. Asking for more than 10 leaves room for
    // chance, so a fair draw practically cannot fail, while a variant that is left out does.
    for (int v = 1; v <= 5; ++v) EXPECT_GT(drawn[static_cast<std::size_t>(v)], 10) << v;
}

// Builds the perfect sheet for a variant by ticking the key's option for each boxed question. It
// takes fixed and generated variant numbers alike; checkNoFor turns the question and option into a
// box number.
AnswerSheet keySheet(int variantNumber) {
    AnswerSheet sheet;
    const AnswerKey key = keyFor(variantNumber);
    for (int q = firstBoxedQuestion; q <= questionCount; ++q)
        sheet.setTicked(AnswerSheet::checkNoFor(q, key.optionFor(q)), true);
    return sheet;
}

TEST_F(SchoolServiceTest, AGeneratingServiceDrawsIdentitiesSendsTheirTextsAndGradesByTheKeyItKeeps) {
    m_harness = std::make_unique<Harness>([](ServiceConfig& c) { c.generatedVariants = true; }, false);
    Seat seat = loggedIn();
    PgConnection database = fixtureDatabase();
    std::set<int> identities;
    for (int i = 0; i < 20; ++i) {
        const Reply reply = service().startAttempt(seat.caller);
        const auto started = decoded<p::StartAnswer>(reply);
        ASSERT_TRUE(isGeneratedIdentity(started.variant)) << started.variant;
        identities.insert(started.variant);
        // The texts the program's own engine makes for that identity, and nothing of its key.
        const DrawnVariant own = drawnVariant(started.variant);
        EXPECT_EQ(started.texts, std::vector<std::string>(own.texts.texts.begin(), own.texts.texts.end()));
        EXPECT_EQ(started.spoken, std::vector<std::string>(own.spoken.texts.begin(), own.spoken.texts.end()));
        // Parses the raw body, because the decoded message shows only the fields it has members
        // for and would hide an extra one, such as a key.
        const auto fields = nlohmann::json::parse(reply.body);
        for (const auto& [name, value] : fields.items()) {
            EXPECT_TRUE(name == "attempt" || name == "variant" || name == "texts" || name == "spoken")
                << name;
        }
        // The stored row must name the same identity the seat was sent, or the attempt would be
        // graded against other questions.
        EXPECT_EQ(database
                      .query("SELECT variant FROM trigtest.attempts WHERE id = $1",
                             {std::to_string(started.attempt)})
                      .text(0, 0),
                  std::to_string(started.variant));

        // Every other attempt gets the key's sheet, the rest a sheet of the first fixed variant's key.
        const AnswerSheet sheet = i % 2 == 0 ? keySheet(started.variant) : keySheet(1);
        const Score expected = scoreAnswers(started.variant, sheet);
        if (i % 2 == 0) {
            // Guards keySheet itself: the comparisons below would also pass if the supposedly
            // perfect sheet scored low, as both sides would agree on the low score.
            ASSERT_EQ(expected.score, highestScore);
        }
        const auto finished = decoded<p::FinishAnswer>(service().finishAttempt(
            seat.caller, p::encode(p::Finish{started.attempt, p::boxesText(sheet.boxes)})));
        EXPECT_EQ(finished.status, "graded");
        EXPECT_EQ(finished.score, expected.score);
        EXPECT_EQ(finished.errors, expected.errors);
        EXPECT_EQ(finished.grade, gradeForScore(expected.score));
    }
    // Drawn afresh each time, not one identity over and over.
    EXPECT_GT(identities.size(), 1U);
}

TEST_F(SchoolServiceTest, AnAttemptIsGradedByWhatItDrewThoughTheServicesSettingChangedSince) {
    m_harness = std::make_unique<Harness>([](ServiceConfig& c) { c.generatedVariants = true; }, false);
    Seat seat = loggedIn();
    const auto generated = decoded<p::StartAnswer>(service().startAttempt(seat.caller));
    // Restarted with the fixed five while the student was still answering, and back.
    m_harness = std::make_unique<Harness>(nullptr, false);
    // The seat's earlier token works on the new harness without another login.
    const auto fixed = decoded<p::StartAnswer>(service().startAttempt(seat.caller));
    // Makes sure the two attempts really are of different kinds; otherwise the grading below would
    // prove nothing about the changed setting.
    ASSERT_TRUE(isGeneratedIdentity(generated.variant));
    ASSERT_LE(fixed.variant, variantCount);
    // The generated attempt is finished while the service draws fixed variants, and the full score
    // shows that its own key was used. The fixed attempt is then finished the other way round.
    EXPECT_EQ(decoded<p::FinishAnswer>(
                  service().finishAttempt(
                      seat.caller, p::encode(p::Finish{generated.attempt,
                                                       p::boxesText(keySheet(generated.variant).boxes)})))
                  .score,
              highestScore);
    m_harness = std::make_unique<Harness>([](ServiceConfig& c) { c.generatedVariants = true; }, false);
    EXPECT_EQ(decoded<p::FinishAnswer>(
                  service().finishAttempt(
                      seat.caller,
                      p::encode(p::Finish{fixed.attempt, p::boxesText(keySheet(fixed.variant).boxes)})))
                  .score,
              highestScore);
}

TEST_F(SchoolServiceTest, TheTeachersResultsCarryTheAttemptsBegunAndNeverFinished) {
    Seat seat = loggedIn();
    const auto finished = decoded<p::StartAnswer>(service().startAttempt(seat.caller));
    // The answer itself is not needed, but decoded still checks that the request succeeded.
    decoded<p::FinishAnswer>(service().finishAttempt(
        seat.caller, p::encode(p::Finish{finished.attempt, "100100100100100100100"})));
    const auto left = decoded<p::StartAnswer>(service().startAttempt(seat.caller));
    // With this setting the list also has to carry a generated identity, next to the fixed variant
    // left open before.
    m_harness = std::make_unique<Harness>([](ServiceConfig& c) { c.generatedVariants = true; }, false);
    const auto generated = decoded<p::StartAnswer>(service().startAttempt(seat.caller));

    const auto teacher = decoded<p::LogInAnswer>(
        service().teacherLogIn({"10.9.0.1", {}}, p::encode(p::TeacherLogIn{TestService::teacherPassword()})));
    const auto tables = decoded<p::ResultsAnswer>(service().results({"10.9.0.1", teacher.token}));
    std::vector<p::Unfinished> mine;
    for (const p::Unfinished& begun : tables.unfinished) {
        EXPECT_NE(begun.attempt, finished.attempt);
        // The teacher's list covers the whole school, so only this student's attempts are picked
        // out. The finished attempt is looked for in the full list.
        if (begun.login == seat.login) mine.push_back(begun);
    }
    ASSERT_EQ(mine.size(), 2U);
    // The order is part of the check: the attempt begun first comes first.
    EXPECT_EQ(mine[0].attempt, left.attempt);
    EXPECT_EQ(mine[0].variant, left.variant);
    EXPECT_EQ(mine[1].attempt, generated.attempt);
    EXPECT_EQ(mine[1].variant, generated.variant);
    for (const p::Unfinished& begun : mine) {
        EXPECT_EQ(begun.host, "pc-7");
        EXPECT_TRUE(p::isUtcTimeText(begun.startedAt)) << begun.startedAt;
    }
    // Finishing one takes it off the list.
    decoded<p::FinishAnswer>(
        service().finishAttempt(seat.caller, p::encode(p::Finish{left.attempt, "100100100100100100100"})));
    const auto after = decoded<p::ResultsAnswer>(service().results({"10.9.0.1", teacher.token}));
    for (const p::Unfinished& begun : after.unfinished) EXPECT_NE(begun.attempt, left.attempt);
}

TEST_F(SchoolServiceTest, SessionsEndWhenIdleAndWhenTheTeacherSetsANewPassword) {
    Seat idle = loggedIn();
    PgConnection database = fixtureDatabase();
    // Two hours and a minute unused.
    database.query("UPDATE trigtest.sessions SET last_seen = now() - interval '121 minutes' "
                   "WHERE account_id = (SELECT id FROM trigtest.accounts WHERE login = $1)",
                   {idle.login});
    // Refused before the clean-up below has run: an idle session stops working by its age, not
    // because its row is gone. endIdleSessions then deletes the row.
    EXPECT_EQ(refusalCode(service().grades(idle.caller)), p::noSession);
    service().endIdleSessions();
    EXPECT_EQ(database.query("SELECT count(*) FROM trigtest.sessions s JOIN trigtest.accounts a ON a.id = s.account_id "
                             "WHERE a.login = $1",
                             {idle.login})
                  .text(0, 0),
              "0");

    Seat reset = loggedIn();
    const auto teacher = decoded<p::LogInAnswer>(
        service().teacherLogIn({"10.9.0.1", {}}, p::encode(p::TeacherLogIn{TestService::teacherPassword()})));
    ASSERT_EQ(teacher.status, "ok");
    const Caller teacherCaller{"10.9.0.1", teacher.token};
    EXPECT_EQ(decoded<p::StudentPasswordAnswer>(
                  service().setStudentPassword(teacherCaller, p::encode(p::StudentPassword{reset.login, "новый"})))
                  .status,
              "changed");
    // The token was issued before the password changed, so setting a new one ends sessions already
    // open.
    EXPECT_EQ(refusalCode(service().grades(reset.caller)), p::noSession);
    EXPECT_EQ(logInStatus(reset, reset.password, "10.1.0.1"), "wrong");
    EXPECT_EQ(logInStatus(reset, "новый", "10.1.0.1"), "ok");
    EXPECT_EQ(decoded<p::StudentPasswordAnswer>(
                  service().setStudentPassword(teacherCaller, p::encode(p::StudentPassword{"nobody-" + reset.login, "x"})))
                  .status,
              "unknown");
    EXPECT_EQ(decoded<p::StudentPasswordAnswer>(
                  service().setStudentPassword(teacherCaller, p::encode(p::StudentPassword{reset.login, ""})))
                  .status,
              "empty");
}

TEST_F(SchoolServiceTest, SessionsAreKeptOnlyAsDigests) {
    const Seat seat = loggedIn();
    PgConnection database = fixtureDatabase();
    // The token is 64 characters long, so it could be the hex form of a 32-byte digest. This rules
    // out that the column simply holds the token's own bytes.
    EXPECT_EQ(database.query("SELECT count(*) FROM trigtest.sessions WHERE pg_catalog.encode(token_digest, 'hex') = $1",
                             {seat.token})
                  .text(0, 0),
              "0");
    // The digest is SHA-256 over the token's text as UTF-8, not over bytes decoded from it. A
    // lookup that hashed it differently would find no session.
    EXPECT_EQ(database.query("SELECT count(*) FROM trigtest.sessions WHERE token_digest = "
                             "pg_catalog.sha256(pg_catalog.convert_to($1, 'UTF8'))",
                             {seat.token})
                  .text(0, 0),
              "1");
}

TEST_F(SchoolServiceTest, TheTeachersTokenIsNoSeatsAndTheSeatsNoTeachers) {
    const Seat seat = loggedIn();
    const auto teacher = decoded<p::LogInAnswer>(
        service().teacherLogIn({"10.9.0.1", {}}, p::encode(p::TeacherLogIn{TestService::teacherPassword()})));
    EXPECT_EQ(refusalCode(service().grades({"10.9.0.1", teacher.token})), p::noSession);
    EXPECT_EQ(refusalCode(service().results(seat.caller)), p::noSession);
    EXPECT_EQ(refusalCode(service().sessions(seat.caller)), p::noSession);
    // The body is a well-formed import with nothing in it, so the refusal is about the caller's
    // session.
    EXPECT_EQ(refusalCode(service().importStore(seat.caller, p::encode(p::Import{"x", {}, {}}))), p::noSession);
    // Sent from an address that no other teacher login here uses, so the failure is not held
    // against the one they share.
    EXPECT_EQ(decoded<p::LogInAnswer>(service().teacherLogIn({"10.9.0.2", {}}, p::encode(p::TeacherLogIn{"not it"}))).status,
              "wrong");
}

TEST_F(SchoolServiceTest, AMoveOfAFolderKeepsItsHashesAndNeverMovesAResultTwice) {
    const auto teacher = decoded<p::LogInAnswer>(
        service().teacherLogIn({"10.9.0.1", {}}, p::encode(p::TeacherLogIn{TestService::teacherPassword()})));
    const Caller teacherCaller{"10.9.0.1", teacher.token};
    const std::string login = TestService::unique("moved");
    // The hash is made at the lowest cost to keep the test quick; logging in below shows that a
    // moved hash is accepted as it stands.
    const std::string hash = hashPassword("folder-password", HashCost::minimal());
    p::Import import{
        TestService::unique("source"),
        {{login, "Сидоров", "Пётр", hash}},
        {{1, login, "4", 2, "2026-12-21T07:45:00Z", "pc-3", "100100100100100100100", "3,6,", 6},
         {2, login, "5", 0, "", "", "", "", 0},
         // A generated variant's identity, and numbers that name no variant.
         {6, login, "4", 123456, "2026-12-21T08:00:00Z", "pc-4", "100100100100100100100", "3,6,", 6},
         {7, login, "4", 99999, "2026-12-21T08:10:00Z", "pc-4", "100100100100100100100", "3,6,", 6},
         {8, login, "4", 6, "2026-12-21T08:20:00Z", "pc-4", "100100100100100100100", "3,6,", 6},
         {3, "nobody-" + login, "5", 0, "", "", "", "", 0},
         {4, login, "9", 0, "", "", "", "", 0}}};
    const auto first = decoded<p::ImportAnswer>(service().importStore(teacherCaller, p::encode(import)));
    EXPECT_EQ(first.accounts, 1);
    EXPECT_EQ(first.results, 5);
    EXPECT_EQ(first.resultsLeftBehind, 2);
    // Run again with one result more: only that one moves.
    import.results.push_back({5, login, "3", 0, "", "", "", "", 0});
    const auto second = decoded<p::ImportAnswer>(service().importStore(teacherCaller, p::encode(import)));
    EXPECT_EQ(second.accounts, 0);
    EXPECT_EQ(second.accountsKnown, 1);
    EXPECT_EQ(second.results, 1);
    EXPECT_EQ(second.resultsKnown, 5);

    // The moved student logs in with the password, never with the hash a folder showed everyone.
    const Seat moved{login, "folder-password", {}, {}};
    EXPECT_EQ(logInStatus(moved, hash, "10.1.0.3"), "wrong");
    EXPECT_EQ(logInStatus(moved, "folder-password", "10.1.0.3"), "ok");

    const auto tables = decoded<p::ResultsAnswer>(service().results(teacherCaller));
    std::vector<p::Result> mine;
    for (const p::Result& result : tables.results) {
        if (result.login == login) mine.push_back(result);
    }
    // Five results from the first run and one from the second; a result moved twice would make the
    // list longer.
    ASSERT_EQ(mine.size(), 6u);
    // The attempt log's details come along, with their time.
    EXPECT_EQ(mine[0].finishedAt, "2026-12-21T07:45:00Z");
    EXPECT_EQ(mine[0].variant, 2);
    EXPECT_EQ(mine[0].boxes, "100100100100100100100");
    EXPECT_EQ(mine[0].errors, "3,6,");
    EXPECT_EQ(mine[0].host, "pc-3");
    // A generated variant's identity is kept with its details.
    EXPECT_EQ(mine[1].variant, 123456);
    EXPECT_EQ(mine[1].finishedAt, "2026-12-21T08:00:00Z");
    EXPECT_EQ(mine[1].host, "pc-4");
    // Those without details, and those whose number names no variant, keep their grade alone.
    for (std::size_t i = 2; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i].variant, 0) << i;
        EXPECT_EQ(mine[i].boxes, "") << i;
    }

    // A password in the clear never travels: the whole move is refused, nothing written.
    p::Import clear{TestService::unique("source"), {{TestService::unique("clear"), "А", "Б", "password"}}, {}};
    EXPECT_EQ(service().importStore(teacherCaller, p::encode(clear)).status, 400);
    // "unknown" and not "wrong" shows that no account was written.
    EXPECT_EQ(logInStatus(Seat{clear.accounts[0].login, "password", {}, {}}, "password", "10.1.0.3"), "unknown");
}

TEST(ConnectionPoolTest, TheLastConnectionIsTheTeachers) {
    TRIGTEST_NEEDS_SERVICE();
    // The pool holds two connections, the smallest size at which one can be kept back from
    // students. The flag given to acquire is true for the teacher.
    ConnectionPool pool(fixtureConfig().databaseUri, 2, 10);
    auto student = pool.acquire(false, std::chrono::milliseconds(100));
    ASSERT_TRUE(student);
    // One connection is still free, yet a second student gets none: students may hold at most one
    // of the two.
    EXPECT_FALSE(pool.acquire(false, std::chrono::milliseconds(100)));
    auto teacher = pool.acquire(true, std::chrono::milliseconds(100));
    ASSERT_TRUE(teacher);
    // Now both are lent out, so the teacher has to go without as well.
    EXPECT_FALSE(pool.acquire(true, std::chrono::milliseconds(100)));
    student.reset();
    // The teacher still holds a connection, so this student takes the last free one. What counts
    // is how many students hold, not how many are left.
    EXPECT_TRUE(pool.acquire(false, std::chrono::milliseconds(100)));
}

TEST(ConnectionPoolTest, AConnectionLeftInATransactionIsNotHandedOn) {
    TRIGTEST_NEEDS_SERVICE();
    ConnectionPool pool(fixtureConfig().databaseUri, 2, 10);
    std::string first;
    {
        // The inner scope ends the lease while its transaction is still open, which is the state
        // the pool has to notice when the connection comes back.
        auto lease = pool.acquire(false, std::chrono::milliseconds(100));
        // The server's process number identifies the connection, so the two leases can be told
        // apart.
        first = (*lease)->query("SELECT pg_catalog.pg_backend_pid()").text(0, 0);
        (*lease)->query("BEGIN");
    }
    // With two connections a student can hold only one, so getting this lease also shows that the
    // discarded connection no longer counts as lent.
    auto lease = pool.acquire(false, std::chrono::milliseconds(100));
    // A different process number means a different connection. Rolling the old one back and
    // lending it again would not pass this check.
    EXPECT_NE((*lease)->query("SELECT pg_catalog.pg_backend_pid()").text(0, 0), first);
    EXPECT_FALSE((*lease)->idleInTransaction());
}

}  // namespace
}  // namespace trigtest::service::test
