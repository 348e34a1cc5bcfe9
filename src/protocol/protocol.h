#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/quizShape.h"

namespace trigtest::protocol {

// The school service's protocol: JSON over HTTPS, every call a POST to /v1/… but the health
// answer (GET). A seat's and the teacher's calls carry their session as
// "Authorization: Bearer TOKEN". Every answer is a JSON object; a refusal has an HTTP status
// of 400 and up and {"error": Russian text, "code": one of the codes below}.
inline constexpr int version = 1;
inline constexpr const char* versionHeader = "Trigtest-Protocol";

inline constexpr const char* healthPath = "/v1/health";
inline constexpr const char* registerPath = "/v1/seat/register";
inline constexpr const char* logInPath = "/v1/seat/login";
inline constexpr const char* startPath = "/v1/seat/start";
inline constexpr const char* finishPath = "/v1/seat/finish";
inline constexpr const char* gradesPath = "/v1/seat/grades";
inline constexpr const char* logOutPath = "/v1/seat/logout";
inline constexpr const char* teacherLogInPath = "/v1/teacher/login";
inline constexpr const char* teacherLogOutPath = "/v1/teacher/logout";
inline constexpr const char* resultsPath = "/v1/teacher/results";
inline constexpr const char* studentPasswordPath = "/v1/teacher/password";
inline constexpr const char* sessionsPath = "/v1/teacher/sessions";
inline constexpr const char* importPath = "/v1/teacher/import";
inline constexpr const char* classAssignPath = "/v1/teacher/classes/assign";
inline constexpr const char* classRenamePath = "/v1/teacher/classes/rename";
inline constexpr const char* classRemovePath = "/v1/teacher/classes/remove";
inline constexpr const char* classImportPath = "/v1/teacher/classes/import";

// The largest request body the service reads, and the largest answer a client takes (the
// teacher's tables of a school's years).
inline constexpr std::size_t maxRequestBytes = 64u << 20;
inline constexpr std::size_t maxAnswerBytes = 1u << 30;
// The classes' calls: a school's students at once at most, each login no longer than an
// account's field, in a body the size of the largest class list a teacher may import.
inline constexpr std::size_t maxClassLogins = 5000;
inline constexpr std::size_t maxClassRequestBytes = 4u << 20;

// Refusal codes.
inline constexpr const char* badRequest = "bad-request";        // not a request of this protocol
inline constexpr const char* wrongVersion = "version";          // another protocol version
inline constexpr const char* noSession = "session";             // unknown or ended session
inline constexpr const char* tooMany = "too-many";              // a limit of this address
inline constexpr const char* busy = "busy";                     // the service has no room now
inline constexpr const char* tooLarge = "too-large";            // the request is over the limit
inline constexpr const char* serviceFailure = "failure";        // the service or its database failed
inline constexpr const char* notFound = "not-found";

struct Health {
    std::string service = "trigtest";
    int protocol = version;
    std::string programVersion;
    int schema = 0;
    long long time = 0;  // the service's clock, seconds since 1970 UTC
};

struct Registration {
    std::string surname, firstName, login, password;
};
// "registered", "first" (and no other account was there), "taken", "invalid" (the field
// checks refused the form: the seat checks first, so a seat sees this only from a forged form).
struct RegistrationAnswer {
    std::string status;
    std::string notice;  // for "invalid": the checks' Russian notice
};

struct LogIn {
    std::string login, password, host;
};
// "ok" (with token), "unknown", "wrong", "slowed" (wait seconds; the password was not checked).
struct LogInAnswer {
    std::string status;
    std::string token;
    int wait = 0;
};

// `variant` is a fixed variant's number or a generated variant's identity. A service that
// generates sends the variant's 24 texts as shown and as a screen reader says them (an older
// service sends neither: the seat then knows the fixed variants itself); never the key.
struct StartAnswer {
    long long attempt = 0;
    int variant = 0;
    std::vector<std::string> texts{};
    std::vector<std::string> spoken{};
};

struct Finish {
    long long attempt = 0;
    std::string boxes;  // "0"/"1" per box, Check1 first
};
// "graded" with score, errors ("3,6,") and grade; "finished": graded before, nothing changed.
struct FinishAnswer {
    std::string status;
    int score = 0;
    std::string errors, grade;
};

struct GradesAnswer {
    std::vector<std::string> grades;  // oldest first
};

struct TeacherLogIn {
    std::string password;
};

struct Student {
    std::string login, surname, firstName;
};
struct Result {
    long long attempt = 0;
    std::string login, surname, firstName, host;
    int variant = 0;          // fixed number or generated identity; 0: moved from a folder without details
    std::string finishedAt;   // "2026-12-31T08:05:09Z"
    std::string boxes;        // empty without details
    int score = 0;
    std::string errors, grade;
};
// An attempt begun and never finished (an older service sends none).
struct Unfinished {
    long long attempt = 0;
    std::string login, host;
    int variant = 0;
    std::string startedAt;  // "2026-12-31T08:05:09Z"
};
struct ResultsAnswer {
    std::vector<Student> students;         // in the order registered
    std::vector<Result> results;           // in the order finished
    std::vector<Unfinished> unfinished{};  // in the order begun
    // login → class, for the students in one (an older service sends none; left out when empty).
    std::map<std::string, std::string> classes{};
};

struct StudentPassword {
    std::string login, password;
};
// "changed", "unknown", "empty".
struct StudentPasswordAnswer {
    std::string status;
};

struct Session {
    std::string login;  // empty for the teacher's
    std::string host, address, startedAt, lastSeenAt;
};
struct SessionsAnswer {
    std::vector<Session> sessions;
};

// A folder store moved onto the service. `source` names the folder (the same on every run
// from it), so that a later run moves only the results recorded since.
struct ImportAccount {
    std::string login, surname, firstName;
    std::string hash;  // the folder's Argon2id hash, as it is
};
struct ImportResult {
    long long number = 0;  // the result's line in the folder's results, from 1
    std::string login, grade;
    // The attempt log's details, when it has them.
    int variant = 0;
    std::string finishedAt, host, boxes, errors;
    int score = 0;
};
struct Import {
    std::string source;
    std::vector<ImportAccount> accounts;
    std::vector<ImportResult> results;
};
struct ImportAnswer {
    int accounts = 0;          // new accounts
    int accountsKnown = 0;     // logins the service already had: kept as they are
    int results = 0;           // new results
    int resultsKnown = 0;      // moved by an earlier run
    int resultsLeftBehind = 0; // of no account, or with no grade of 2 to 5
};

// The students' classes, changed as on a folder (classList.h): all or nothing. An empty name
// takes the students out of any class.
struct ClassAssignment {
    std::vector<std::string> logins;
    std::string name;
};
struct ClassRename {
    std::string from, to;
};
struct ClassRemoval {
    std::string name;
};
struct ClassRow {
    std::string login, name;
};
struct ClassImport {
    std::vector<ClassRow> rows;
};
// "changed", or "refused" with the folder's Russian reason and the logins no account has.
struct ClassChangeAnswer {
    std::string status;
    std::string error{};
    std::vector<std::string> unknown{};
};

struct Refusal {
    std::string error, code;
};

// Encoding and decoding. A decode of anything that is not the message (not JSON, a field
// missing or of another type, a text that is not UTF-8) gives nullopt.
std::string encode(const Health&);
std::string encode(const Registration&);
std::string encode(const RegistrationAnswer&);
std::string encode(const LogIn&);
std::string encode(const LogInAnswer&);
std::string encode(const StartAnswer&);
std::string encode(const Finish&);
std::string encode(const FinishAnswer&);
std::string encode(const GradesAnswer&);
std::string encode(const TeacherLogIn&);
std::string encode(const ResultsAnswer&);
std::string encode(const StudentPassword&);
std::string encode(const StudentPasswordAnswer&);
std::string encode(const SessionsAnswer&);
std::string encode(const Import&);
std::string encode(const ImportAnswer&);
std::string encode(const ClassAssignment&);
std::string encode(const ClassRename&);
std::string encode(const ClassRemoval&);
std::string encode(const ClassImport&);
std::string encode(const ClassChangeAnswer&);
std::string encode(const Refusal&);

template <typename Message>
std::optional<Message> decode(std::string_view json);

// An empty request body: "{}".
std::string emptyRequest();

// The ticked boxes as a message carries them: "0" or "1" each, Check1 first; nullopt for a
// text that is not exactly that.
std::string boxesText(const std::array<bool, boxCount>& boxes);
std::optional<std::array<bool, boxCount>> boxesFrom(std::string_view text);

// Whether a text has the form of a message's moment in UTC, "2026-12-31T08:05:09Z" (digits
// where digits stand; the values are the reader's to check).
bool isUtcTimeText(std::string_view text);

}  // namespace trigtest::protocol
