/*
 * Sends a service what a broken or ill-meaning client could, over HTTPS and over bare sockets, and
 * checks that it answers with a refusal or holds to its limits. The cases are rows of one table:
 * each may adjust the service's configuration and then acts through a Harness. One parameterised
 * test builds that Harness and runs the row. The helpers before the table register students, open
 * sessions and read answers back. Cases about stored data end by reading it again, since a refusal
 * alone does not show that nothing changed.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>

#include "protocol/protocol.h"
#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "serviceHarness.h"
#include "store/classList.h"

namespace trigtest::service::test {
namespace {

namespace p = trigtest::protocol;

// What a client on a lab PC can send the service without the program: each case is refused or
// bounded, and nothing is stored wrong.
struct Hostile {
    // Also the test's name once other characters have become underscores, so the names must still
    // differ after that.
    const char* name;
    // Adjusts the configuration before the service is used. An empty function, written {}, leaves
    // it as the harness has it.
    std::function<void(ServiceConfig&)> bounds;
    std::function<void(Harness&)> attempt;
};

// Puts three outcomes into one text: no HTTP answer at all, the refusal's code, or the start of a
// body that is no refusal. A failed comparison then prints what came instead.
std::string codeOf(const httplib::Result& result) {
    if (!result) return "no answer";
    const auto refusal = p::decode<p::Refusal>(result->body);
    return refusal ? refusal->code : "no refusal: " + result->body.substr(0, 200);
}

// 0 is no HTTP status, so a lost connection cannot pass for an answer.
int statusOf(const httplib::Result& result) { return result ? result->status : 0; }

// The password is "pw" for every student made here, and sessionOf logs in with it.
std::string registration(const std::string& login, const std::string& name = "Анна") {
    return p::encode(p::Registration{"Петрова", name, login, "pw"});
}

// A student's session through the service's HTTPS side.
std::string sessionOf(Harness& h, std::string login = {}) {
    // Without a login given it makes up a new one, so each call stands for another student. The
    // answer to the registration is not looked at; if the login then fails the token is empty.
    if (login.empty()) login = TestService::unique("h");
    h.post(p::registerPath, registration(login));
    const auto answer = h.post(p::logInPath, p::encode(p::LogIn{login, "pw", "pc"}));
    return answer ? p::decode<p::LogInAnswer>(answer->body).value_or(p::LogInAnswer{}).token : "";
}

// A bare TCP connection to this machine, without TLS, for cases that must stop before or during
// the handshake. The caller owns the socket and closes it; -1 means that no connection was made.
int tcpConnect(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Whether the peer closed the connection within `seconds`.
bool closedWithin(int s, int seconds) {
    // The timeout bounds the one recv below. It returns 0 only when the peer has closed in good
    // order; a timeout or a reset gives -1 and a received byte gives 1, and these count as not
    // closed.
    timeval timeout{seconds, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    char byte = 0;
    return recv(s, &byte, 1, 0) == 0;
}

// The key's sheet of a variant or identity.
std::string keyBoxes(int variantNumber) {
    // Gives the key as the text the protocol sends, so two keys can be compared as strings and put
    // into a request as they are. Questions before firstBoxedQuestion have no boxes and are passed
    // over.
    AnswerSheet sheet;
    const AnswerKey key = keyFor(variantNumber);
    for (int q = firstBoxedQuestion; q <= questionCount; ++q)
        sheet.setTicked(AnswerSheet::checkNoFor(q, key.optionFor(q)), true);
    return p::boxesText(sheet.boxes);
}

// A finish that names a variant of the sender's choosing, with that variant's key ticked: graded
// by the variant the service drew, never by the one named.
void finishNamingAnotherVariant(Harness& h, bool generated) {
    // Both rounds share one session but start an attempt each, because an attempt can be finished
    // only once.
    const std::string token = sessionOf(h);
    for (int round = 0; round < 2; ++round) {
        const auto started = p::decode<p::StartAnswer>(h.post(p::startPath, "{}", token)->body);
        ASSERT_TRUE(started);
        // Makes sure that the case tests what its name says: with generated variants switched on
        // the service must draw an identity, otherwise a fixed variant.
        ASSERT_EQ(isGeneratedIdentity(started->variant), generated) << started->variant;
        // Another number whose key differs from the drawn one's.
        int named = generated ? (started->variant == lastGeneratedIdentity ? firstGeneratedIdentity
                                                                           : started->variant + 1)
                              : started->variant % variantCount + 1;
        // Two variants may share a key. With such a pair the first round would earn full marks and
        // show nothing, so the number moves on until the keys differ. For fixed variants `%
        // variantCount + 1` goes to the next number and from the last back to 1.
        while (keyBoxes(named) == keyBoxes(started->variant))
            named = generated ? named + 1 : named % variantCount + 1;
        // The first round ticks the named variant's key, the second the drawn one's.
        const std::string boxes = round == 0 ? keyBoxes(named) : keyBoxes(started->variant);
        const std::string body = "{\"attempt\":" + std::to_string(started->attempt) + ",\"boxes\":\"" +
                                 boxes + "\",\"variant\":" + std::to_string(named) +
                                 ",\"identity\":" + std::to_string(named) + ",\"key\":\"" + boxes + "\"}";
        const auto graded = p::decode<p::FinishAnswer>(h.post(p::finishPath, body, token)->body);
        ASSERT_TRUE(graded);
        AnswerSheet sheet;
        sheet.boxes = *p::boxesFrom(boxes);
        // The expected score is worked out here from the variant the service drew. Had the service
        // used the number in the request, the first round would reach the highest score and the
        // second would miss it.
        EXPECT_EQ(graded->score, scoreAnswers(started->variant, sheet).score) << round;
        if (round == 0) {
            EXPECT_LT(graded->score, highestScore);
        } else {
            EXPECT_EQ(graded->score, highestScore);
        }
    }
}

// The teacher's session through the service's HTTPS side.
std::string teacherSessionOf(Harness& h) {
    const auto answer =
        h.post(p::teacherLogInPath, p::encode(p::TeacherLogIn{TestService::teacherPassword()}));
    // An empty token stands for a failed login, whether no answer came or one that could not be
    // read.
    return answer ? p::decode<p::LogInAnswer>(answer->body).value_or(p::LogInAnswer{}).token : "";
}

// The classes as the teacher's tables give them now.
std::map<std::string, std::string> classesNow(Harness& h, const std::string& teacher) {
    // Asks the service again at each call, so the checks see what is stored and not what the
    // answer to a change claimed.
    const auto answer = h.post(p::resultsPath, "{}", teacher);
    EXPECT_EQ(statusOf(answer), 200);
    return answer ? p::decode<p::ResultsAnswer>(answer->body).value_or(p::ResultsAnswer{}).classes
                  : std::map<std::string, std::string>{};
}

std::string classOf(Harness& h, const std::string& teacher, const std::string& login) {
    const auto classes = classesNow(h, teacher);
    const auto found = classes.find(login);
    // A login missing from the map gives an empty string, so comparing with a real class name
    // fails without a special case.
    return found == classes.end() ? "" : found->second;
}

// A change refused for what it asks still comes with status 200 and says "refused" in its body; a
// bad session, size or format gets an HTTP error instead. "none" stands for an unreadable answer
// and matches neither "changed" nor "refused".
p::ClassChangeAnswer classAnswer(const httplib::Result& result) {
    EXPECT_EQ(statusOf(result), 200) << (result ? result->body : "");
    return result ? p::decode<p::ClassChangeAnswer>(result->body).value_or(p::ClassChangeAnswer{"none"})
                  : p::ClassChangeAnswer{"none"};
}

// A student of the test's own, put into a class of the test's own by the teacher.
struct ClassedStudent {
    // `teacher` is the token of a teacher's session, not a name.
    std::string login, className, teacher;
};
ClassedStudent classedStudent(Harness& h) {
    // The class name is kept short, so that with an "x" before it, as the cases use it for a
    // second name, it is still far from the 17 characters refused below.
    ClassedStudent student{TestService::unique("cl"), "к" + TestService::unique("").substr(0, 6),
                           teacherSessionOf(h)};
    // Called to register the student; the session it opens is not used.
    sessionOf(h, student.login);
    EXPECT_EQ(classAnswer(h.post(p::classAssignPath,
                                 p::encode(p::ClassAssignment{{student.login}, student.className}),
                                 student.teacher))
                  .status,
              "changed");
    // The starting point of the cases: they compare with this class at the end, so it has to be
    // stored before they begin.
    EXPECT_EQ(classOf(h, student.teacher, student.login), student.className);
    return student;
}

// Every call of the classes with the token given: none of them reaches the classes.
void classCallsRefused(Harness& h, const std::string& token) {
    // The student and the class exist and the requests are well formed, so the token is the only
    // reason left to refuse them.
    const ClassedStudent student = classedStudent(h);
    const std::string other = "x" + student.className;
    for (const auto& [path, body] : std::vector<std::pair<const char*, std::string>>{
             {p::classAssignPath, p::encode(p::ClassAssignment{{student.login}, other})},
             {p::classAssignPath, p::encode(p::ClassAssignment{{student.login}, ""})},
             {p::classRenamePath, p::encode(p::ClassRename{student.className, other})},
             {p::classRemovePath, p::encode(p::ClassRemoval{student.className})},
             {p::classImportPath, p::encode(p::ClassImport{{{student.login, other}}})}}) {
        const auto answer = h.post(path, body, token);
        EXPECT_EQ(statusOf(answer), 401) << path;
        EXPECT_EQ(codeOf(answer), p::noSession) << path;
    }
    // Read with the real teacher's token, after all five calls: an assignment, a rename, a removal
    // or an import that got through would show as another class or none.
    EXPECT_EQ(classOf(h, student.teacher, student.login), student.className);
}

// Each row's lambda is a whole case. A failed ASSERT_ returns only from the function it stands in,
// so one inside a helper does not stop the lambda that called the helper.
const Hostile hostileCases[] = {
    {"a finish that names another fixed variant",
     {},
     [](Harness& h) { finishNamingAnotherVariant(h, false); }},
    {"a finish that names another identity", [](ServiceConfig& c) { c.generatedVariants = true; },
     [](Harness& h) { finishNamingAnotherVariant(h, true); }},
    {"forged token",
     {},
     [](Harness& h) {
         const std::string forged(64, 'a');
         EXPECT_EQ(codeOf(h.post(p::startPath, "{}", forged)), p::noSession);
         // A text that does not even look like a token gets the same code as one of 64 characters
         // that no session has.
         EXPECT_EQ(codeOf(h.post(p::gradesPath, "{}", "not a token")), p::noSession);
         // The sheet has its 21 boxes and would be readable, so the 401 is about the token.
         EXPECT_EQ(statusOf(h.post(p::finishPath, p::encode(p::Finish{1, std::string(21, '1')}), forged)), 401);
         EXPECT_EQ(codeOf(h.post(p::resultsPath, "{}", forged)), p::noSession);
     }},
    {"a seat's token for the teacher's tables",
     {},
     [](Harness& h) {
         const std::string token = sessionOf(h);
         // A student's valid token is answered here as a forged one is: it opens no teacher's
         // session.
         EXPECT_EQ(statusOf(h.post(p::resultsPath, "{}", token)), 401);
         EXPECT_EQ(statusOf(h.post(p::studentPasswordPath, p::encode(p::StudentPassword{"x", "y"}), token)), 401);
     }},
    {"a seat's token for the classes", {}, [](Harness& h) { classCallsRefused(h, sessionOf(h)); }},
    {"no token for the classes",
     {},
     [](Harness& h) {
         classCallsRefused(h, "");
         classCallsRefused(h, std::string(64, 'c'));
     }},
    {"an over-long class name",
     {},
     [](Harness& h) {
         const ClassedStudent student = classedStudent(h);
         const std::string seventeen(17, 'x');
         // Both lengths must give the message of the 17-character name, so the text does not
         // depend on the length and does not send a megabyte back.
         for (const std::string& name : {seventeen, std::string(1 << 20, 'x')}) {
             const p::ClassChangeAnswer refused = classAnswer(h.post(
                 p::classAssignPath, p::encode(p::ClassAssignment{{student.login}, name}), student.teacher));
             EXPECT_EQ(refused.status, "refused");
             EXPECT_EQ(refused.error, classNameProblem(seventeen).value_or(""));
         }
         EXPECT_EQ(
             classAnswer(h.post(p::classRenamePath, p::encode(p::ClassRename{student.className, seventeen}),
                                student.teacher))
                 .error,
             classNameProblem(seventeen).value_or(""));
         // An import names the student whose row is at fault, then the problem, then says that the
         // classes are unchanged: one bad row refuses the whole import.
         EXPECT_EQ(
             classAnswer(h.post(p::classImportPath, p::encode(p::ClassImport{{{student.login, seventeen}}}),
                                student.teacher))
                 .error,
             "Ученик «" + student.login + "»: " + classNameProblem(seventeen).value_or("") +
                 " Классы не изменены.");
         // A rename is a small call: a name of a megabyte is refused unread.
         const auto large =
             h.post(p::classRenamePath,
                    p::encode(p::ClassRename{student.className, std::string(1 << 20, 'x')}), student.teacher);
         // The service may answer and close while the client is still sending, and the client can
         // then lose the answer. Both ends are accepted; the class is checked next.
         EXPECT_TRUE(!large || codeOf(large) == p::tooLarge) << codeOf(large);
         EXPECT_EQ(classOf(h, student.teacher, student.login), student.className);
     }},
    {"a class name outside Windows-1251",
     {},
     [](Harness& h) {
         const ClassedStudent student = classedStudent(h);
         // The two bytes are a Greek alpha in UTF-8: a proper character, so the request is
         // readable, but one that Windows-1251 does not have.
         const std::string alpha = "7\xCE\xB1";
         const p::ClassChangeAnswer refused = classAnswer(h.post(
             p::classAssignPath, p::encode(p::ClassAssignment{{student.login}, alpha}), student.teacher));
         EXPECT_EQ(refused.status, "refused");
         EXPECT_EQ(refused.error, classNameProblem(alpha).value_or(""));
         EXPECT_EQ(classAnswer(h.post(p::classRenamePath, p::encode(p::ClassRename{student.className, alpha}),
                                      student.teacher))
                       .error,
                   classNameProblem(alpha).value_or(""));
         // A NUL would cut the name short in the database: no class is found by it.
         const std::string cut = student.className + std::string(1, '\0') + "x";
         // The whole name comes back in the message, the NUL and the "x" after it included. Had it
         // been cut at the NUL, the student's own class would have been found and removed.
         EXPECT_EQ(
             classAnswer(h.post(p::classRemovePath, p::encode(p::ClassRemoval{cut}), student.teacher)).error,
             "Класса «" + cut + "» нет.");
         EXPECT_EQ(
             classAnswer(h.post(p::classRenamePath, p::encode(p::ClassRename{cut, "y"}), student.teacher))
                 .status,
             "refused");
         // A NUL in a login is refused as a bad request, unlike one in a class name, which gets an
         // ordinary refused answer.
         EXPECT_EQ(
             codeOf(h.post(p::classAssignPath, p::encode(p::ClassAssignment{{student.login + '\0'}, "y"}),
                           student.teacher)),
             p::badRequest);
         // Not UTF-8 at all: not the protocol.
         EXPECT_EQ(codeOf(h.post(p::classAssignPath,
                                 "{\"logins\": [\"" + student.login + "\"], \"name\": \"7\xC0\"}",
                                 student.teacher)),
                   p::badRequest);
         EXPECT_EQ(classOf(h, student.teacher, student.login), student.className);
     }},
    {"ten thousand logins",
     {},
     [](Harness& h) {
         const ClassedStudent student = classedStudent(h);
         // One existing login ten thousand times: the limit of 5000 counts entries, not different
         // students, and no unknown login can be the reason for the refusal.
         const std::vector<std::string> logins(10000, student.login);
         const auto assigned =
             h.post(p::classAssignPath, p::encode(p::ClassAssignment{logins, "y"}), student.teacher);
         EXPECT_EQ(codeOf(assigned), p::tooLarge);
         EXPECT_NE(assigned->body.find("не больше чем 5000"), std::string::npos) << assigned->body;
         p::ClassImport rows;
         for (const std::string& login : logins) rows.rows.push_back({login, "y"});
         EXPECT_EQ(codeOf(h.post(p::classImportPath, p::encode(rows), student.teacher)), p::tooLarge);
         EXPECT_EQ(classOf(h, student.teacher, student.login), student.className);
     }},
    {"unknown logins among the classes",
     {},
     [](Harness& h) {
         const ClassedStudent student = classedStudent(h);
         const std::string ghost = TestService::unique("ghost");
         const std::string other = "x" + student.className;
         // The known student stands first and the unknown login twice. The whole assignment is
         // refused, and the unknown login is reported once.
         const p::ClassChangeAnswer assigned = classAnswer(
             h.post(p::classAssignPath, p::encode(p::ClassAssignment{{student.login, ghost, ghost}, other}),
                    student.teacher));
         EXPECT_EQ(assigned.status, "refused");
         EXPECT_EQ(assigned.error, "Нет ученика с логином «" + ghost + "». Классы не изменены.");
         EXPECT_EQ(assigned.unknown, std::vector<std::string>{ghost});
         std::vector<std::string> ghosts;
         p::ClassImport rows{{{student.login, other}}};
         // Twelve unknown logins are more than the message spells out: it names the first ten, up
         // to ghosts[9], and says "и ещё 2" for the rest. The `unknown` list still holds all
         // twelve, in the order sent.
         for (int i = 0; i < 12; ++i) {
             ghosts.push_back(ghost + "-" + std::to_string(i));
             rows.rows.push_back({ghosts.back(), other});
         }
         const p::ClassChangeAnswer imported =
             classAnswer(h.post(p::classImportPath, p::encode(rows), student.teacher));
         EXPECT_EQ(imported.unknown, ghosts);
         EXPECT_TRUE(
             imported.error.starts_with("Нет учеников с логинами «" + ghosts[0] + "», «" + ghosts[1] + "»"))
             << imported.error;
         EXPECT_TRUE(imported.error.ends_with("«" + ghosts[9] + "» и ещё 2. Классы не изменены."))
             << imported.error;
         // The student's own row was valid in both requests, so an unchanged class shows that
         // nothing was applied in part.
         EXPECT_EQ(classOf(h, student.teacher, student.login), student.className);
     }},
    {"another student's attempt",
     {},
     [](Harness& h) {
         const std::string owner = sessionOf(h);
         const std::string other = sessionOf(h);
         const auto started = p::decode<p::StartAnswer>(h.post(p::startPath, "{}", owner)->body);
         ASSERT_TRUE(started);
         const std::string sheet = p::encode(p::Finish{started->attempt, std::string(21, '0')});
         // To another student the attempt does not exist. The owner then finishes it with the same
         // sheet and is graded, so the refused call did not use it up.
         EXPECT_EQ(codeOf(h.post(p::finishPath, sheet, other)), p::notFound);
         const auto graded = p::decode<p::FinishAnswer>(h.post(p::finishPath, sheet, owner)->body);
         ASSERT_TRUE(graded);
         EXPECT_EQ(graded->status, "graded");
     }},
    {"a finish twice",
     {},
     [](Harness& h) {
         const std::string token = sessionOf(h);
         const auto started = p::decode<p::StartAnswer>(h.post(p::startPath, "{}", token)->body);
         const std::string sheet = p::encode(p::Finish{started->attempt, std::string(21, '1')});
         h.post(p::finishPath, sheet, token);
         // The second finish is told that the attempt is over and not graded anew, and the list of
         // grades still has one entry.
         EXPECT_EQ(p::decode<p::FinishAnswer>(h.post(p::finishPath, sheet, token)->body)->status, "finished");
         EXPECT_EQ(p::decode<p::GradesAnswer>(h.post(p::gradesPath, "{}", token)->body)->grades.size(), 1u);
     }},
    {"a name of a megabyte",
     {},
     [](Harness& h) {
         const std::string login = TestService::unique("big");
         // Refused unread: the answer may even come before the client has sent it all.
         const auto answer = h.post(p::registerPath, registration(login, std::string(1 << 20, 'x')));
         EXPECT_TRUE(!answer || codeOf(answer) == p::tooLarge) << codeOf(answer);
         // The large registration may end without an answer, so this is the check that counts: the
         // login is unknown, hence no account was made.
         EXPECT_EQ(p::decode<p::LogInAnswer>(h.post(p::logInPath, p::encode(p::LogIn{login, "pw", ""}))->body)->status,
                   "unknown");
     }},
    {"a body sent in chunks",
     {},
     [](Harness& h) {
         // Goes through the client directly and not through Harness::post, so it sets the
         // protocol's header itself.
         httplib::Headers headers{{"Trigtest-Protocol", "1"}};
         std::size_t sent = 0;
         const auto result = h.client()->Post(
             p::registerPath, headers,
             [&](size_t, httplib::DataSink& sink) {
                 const std::string part(4096, ' ');
                 // The counter goes up after the comparison, so 101 parts of 4096 bytes are
                 // offered, 413696 in all, before the end is marked. The length is not announced
                 // beforehand, so the service has to count what arrives.
                 if (sent++ > 100) {
                     sink.done();
                 } else {
                     sink.write(part.data(), part.size());
                 }
                 return true;
             },
             "application/json");
         // The service may cut the connection before the upload ends, so a missing answer passes
         // as well as a 413.
         EXPECT_TRUE(!result || statusOf(result) == 413) << statusOf(result);
     }},
    {"not the protocol",
     {},
     [](Harness& h) {
         // In turn: no JSON, a number where a text belongs, an array where an object belongs, and
         // a byte that cannot occur in UTF-8.
         EXPECT_EQ(codeOf(h.post(p::logInPath, "not json")), p::badRequest);
         EXPECT_EQ(codeOf(h.post(p::logInPath, R"({"login": 5, "password": "x", "host": ""})")), p::badRequest);
         EXPECT_EQ(codeOf(h.post(p::logInPath, "[]")), p::badRequest);
         EXPECT_EQ(codeOf(h.post(p::logInPath, "{\"login\": \"\xff\", \"password\": \"x\", \"host\": \"\"}")),
                   p::badRequest);
         EXPECT_EQ(codeOf(h.post("/v1/seat/anything", "{}")), p::notFound);
         // Nested as deep as a small request allows: refused, the service still standing.
         EXPECT_EQ(codeOf(h.post(p::logInPath, std::string(60000, '['))), p::badRequest);
         // The brackets close this time, so this is valid JSON, and a syntax error cannot be what
         // stops it.
         EXPECT_EQ(codeOf(h.post(p::logInPath, "{\"login\":" + std::string(30000, '[') + std::string(30000, ']') + "}")),
                   p::badRequest);
         // 1e300 fits no integer type, so it must be refused and not converted. The token belongs
         // to no session either, yet the answer is badRequest: the body is judged first here.
         EXPECT_EQ(codeOf(h.post(p::finishPath, R"({"attempt": 1e300, "boxes": "000000000000000000000"})", std::string(64, 'b'))),
                   p::badRequest);
         // The last argument is the protocol version. The body is correct, so a newer version and
         // an empty one are refused for the version alone.
         EXPECT_EQ(codeOf(h.post(p::logInPath, p::encode(p::LogIn{"a", "b", ""}), {}, "2")), p::wrongVersion);
         EXPECT_EQ(codeOf(h.post(p::logInPath, p::encode(p::LogIn{"a", "b", ""}), {}, "")), p::wrongVersion);
     }},
    {"a large body without the teacher's session",
     {},
     [](Harness& h) {
         const std::string seat = sessionOf(h);
         const auto answer = h.post(p::importPath, std::string(1 << 20, ' '), seat);
         // A megabyte of blanks is neither JSON nor a small body, yet the answer, if one arrives,
         // is about the session: the token is checked before the body.
         EXPECT_TRUE(!answer || codeOf(answer) == p::noSession) << codeOf(answer);
     }},
    {"a flood of registrations", [](ServiceConfig& c) { c.registrationsPerHour = 5; },
     [](Harness& h) {
         int registered = 0;
         int refused = 0;
         for (int i = 0; i < 20; ++i) {
             const auto answer = h.post(p::registerPath, registration(TestService::unique("flood")));
             if (statusOf(answer) == 200) ++registered;
             if (codeOf(answer) == p::tooMany) {
                 // Each login is new, so what runs out is the address's budget: 5 pass and 15 are
                 // refused. A budget of five an hour gives one back after twelve minutes, long
                 // after the loop is over.
                 ++refused;
                 EXPECT_FALSE(answer->get_header_value("Retry-After").empty());
             }
         }
         EXPECT_EQ(registered, 5);
         EXPECT_EQ(refused, 15);
     }},
    {"a flood of attempts", [](ServiceConfig& c) { c.attemptsPerHour = 5; },
     [](Harness& h) {
         const std::string token = sessionOf(h);
         int started = 0;
         // The comparison adds 1 for each start that is let through. The attempts are left
         // unfinished, so the budget counts starts.
         for (int i = 0; i < 12; ++i) started += statusOf(h.post(p::startPath, "{}", token)) == 200;
         EXPECT_EQ(started, 5);
     }},
    {"guessing a password", [](ServiceConfig& c) { c.addressSlowAfter = 5; },
     [](Harness& h) {
         const std::string login = TestService::unique("pin");
         h.post(p::registerPath, registration(login));
         int wrong = 0;
         int slowed = 0;
         // The fifth wrong guess reaches addressSlowAfter, so 5 of the 30 are judged and the other
         // 25 are told to wait. Guesses must follow each other faster than the wait runs out, or
         // more would be judged.
         for (int guess = 0; guess < 30; ++guess) {
             const auto answer = h.post(p::logInPath, p::encode(p::LogIn{login, std::to_string(1000 + guess), ""}));
             const std::string status = p::decode<p::LogInAnswer>(answer->body)->status;
             wrong += status == "wrong";
             slowed += status == "slowed";
         }
         EXPECT_EQ(wrong, 5);
         EXPECT_EQ(slowed, 25);
         // Even the right password waits: the address is slowed, not the guess.
         EXPECT_EQ(p::decode<p::LogInAnswer>(h.post(p::logInPath, p::encode(p::LogIn{login, "pw", ""}))->body)->status,
                   "slowed");
     }},
    {"the teacher's password guessed", [](ServiceConfig& c) { c.addressSlowAfter = 3; },
     [](Harness& h) {
         int slowed = 0;
         for (int guess = 0; guess < 10; ++guess) {
             const auto answer = h.post(p::teacherLogInPath, p::encode(p::TeacherLogIn{"guess" + std::to_string(guess)}));
             slowed += p::decode<p::LogInAnswer>(answer->body)->status == "slowed";
         }
         // The same setting holds for the teacher's login: three guesses are judged, and the
         // remaining seven of ten are slowed.
         EXPECT_EQ(slowed, 7);
     }},
    {"more connections than an address may hold", [](ServiceConfig& c) { c.connectionsPerAddress = 3; },
     [](Harness& h) {
         // The clients are kept here because destroying one closes its connection. Keep-alive
         // holds the connection open after the answer, so three stay counted at once.
         std::vector<std::unique_ptr<httplib::SSLClient>> held;
         for (int i = 0; i < 3; ++i) {
             held.push_back(h.client());
             held.back()->set_keep_alive(true);
             EXPECT_TRUE(held.back()->Get(p::healthPath)) << i;
         }
         // A connection over the limit gets no HTTP answer at all, not a refusal with a code.
         EXPECT_FALSE(h.client()->Get(p::healthPath));
         held.pop_back();
         // The service needs a moment to notice the closed connection and to lower its count;
         // without the pause the next request could come too early.
         std::this_thread::sleep_for(std::chrono::milliseconds(200));
         EXPECT_TRUE(h.client()->Get(p::healthPath));
     }},
    {"a peer that connects and says nothing", [](ServiceConfig& c) { c.requestSeconds = 2; },
     [](Harness& h) {
         std::vector<int> silent;
         // These sockets do not even begin the TLS handshake, so the time limit has to cover a
         // connection before any request exists.
         for (int i = 0; i < 20; ++i) silent.push_back(tcpConnect(h.port()));
         // Everyone else is still served while they sit there.
         EXPECT_TRUE(h.client()->Get(p::healthPath));
         // Eight seconds leave room above the limit of two on a busy machine.
         EXPECT_TRUE(closedWithin(silent.front(), 8));
         for (const int s : silent) close(s);
     }},
    {"a peer that stops halfway through its request", [](ServiceConfig& c) { c.requestSeconds = 2; },
     [](Harness& h) {
         httplib::SSLClient client("localhost", h.port());
         // Half a request, then silence: the service gives up on it within its request time.
         const int s = tcpConnect(h.port());
         const char hello[] = "\x16\x03\x01\x00\x05";  // the start of a TLS record, never finished
         // `sizeof - 1` leaves out the NUL that ends the string literal, so only the bytes written
         // above are sent.
         ASSERT_GT(send(s, hello, sizeof(hello) - 1, 0), 0);
         EXPECT_TRUE(closedWithin(s, 8));
         close(s);
         EXPECT_TRUE(h.client()->Get(p::healthPath));
     }},
    {"a certificate the client does not check",
     {},
     [](Harness& h) {
         // The service only speaks TLS: plain HTTP on its port gets nothing.
         httplib::Client plain("localhost", h.port());
         // Should the service keep silent towards plain HTTP, these timeouts end the wait after
         // three seconds.
         plain.set_connection_timeout(3, 0);
         plain.set_read_timeout(3, 0);
         const auto answer = plain.Get(p::healthPath);
         EXPECT_TRUE(!answer || answer->status == 400);
         // And a client that checks against another root refuses the service before sending.
         EXPECT_FALSE(h.client(TestService::otherCa())->Get(p::healthPath));
     }},
};

// googletest finds this by argument lookup and prints a case by its description. Otherwise it
// would dump the struct's bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

class HostileClientTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileClientTest, IsRefusedOrBounded) {
    // Has to come before the harness: without a test service the skip returns here and none is
    // built.
    TRIGTEST_NEEDS_SERVICE();
    Harness harness(GetParam().bounds);
    GetParam().attempt(harness);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileClientTest, ::testing::ValuesIn(hostileCases), [](const auto& tested) {
    std::string name;
    for (const char* c = tested.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
}  // namespace trigtest::service::test
