#pragma once

#include <string>
#include <vector>

#include "quiz/VariantBank.h"
#include "server/PgConnection.h"

namespace trigtest {

enum class ServerRegistration { Registered, LoginTaken, FieldEmpty };

struct ServerLogin {
    enum class Status { LoggedIn, UnknownLogin, WrongPassword, Slowed };
    Status status;
    std::string token;    // the session, for LoggedIn
    int waitSeconds = 0;  // for Slowed: how long this login must wait before its next try
};

struct ServerAttempt {
    long long id;
    int variant;  // 1 to 5, drawn by the server
};

struct ServerFinish {
    bool alreadyFinished = false;  // graded before: nothing was recorded now
    int score = 0;
    std::string errors;  // "3,6,"
    std::string grade;   // "2" to "5"
};

// What one seat of a lab does on the school server, through the student role's connection: the
// server checks passwords, draws variants, grades and records; this side only asks. Expected
// failures come back as values; the server's failures, and its refusals, throw ServerError.
class ServerStore {
public:
    explicit ServerStore(const std::string& uri, int connectTimeoutSeconds = PgConnection::defaultConnectTimeoutSeconds,
                         int callTimeoutSeconds = PgConnection::defaultCallTimeoutSeconds);

    // `first`, when given, tells whether the account is the server's first: no other login was
    // there to compare with.
    ServerRegistration registerStudent(const std::string& surname, const std::string& firstName,
                                       const std::string& login, const std::string& password,
                                       bool* first = nullptr);
    // `host` names the seat in the attempt records.
    ServerLogin logIn(const std::string& login, const std::string& password, const std::string& host);
    ServerAttempt startAttempt(const std::string& token, const std::string& host);
    ServerFinish finishAttempt(const std::string& token, long long attempt, const AnswerSheet& sheet);
    // Oldest first.
    std::vector<std::string> ownGrades(const std::string& token);
    void logOut(const std::string& token);

    PgConnection& connection() { return m_connection; }

private:
    PgConnection m_connection;
};

// The 21 boxes as the server takes them: "0" or "1" each, Check1 first.
std::string boxesText(const AnswerSheet& sheet);

}  // namespace trigtest
