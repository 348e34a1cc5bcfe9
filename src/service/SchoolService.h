#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "accounts/PasswordHash.h"
#include "service/ConnectionPool.h"
#include "service/Guard.h"
#include "service/serviceConfig.h"

namespace trigtest::service {

// Who asks: the client's address as the connection gives it, and the session token the
// request carries (empty for none).
struct Caller {
    std::string address;
    std::string token;
};

// An answer: its HTTP status and JSON body; retryAfter (seconds) for a refusal that passes.
struct Reply {
    int status = 200;
    std::string body;
    int retryAfter = 0;
};

// The school's records kept by the service: the same rules, notices and grader as a folder
// store, with PostgreSQL as their storage. Each call takes the request's body as it came and
// checks everything in it; nothing a client sends is trusted.
class SchoolService {
public:
    SchoolService(const ServiceConfig& config, ConnectionPool& pool, std::string programVersion,
                  HashCost cost = HashCost::interactive(), Guard::Clock clock = std::chrono::steady_clock::now);

    Reply health();

    Reply registerStudent(const Caller& caller, std::string_view body);
    Reply logIn(const Caller& caller, std::string_view body);
    Reply startAttempt(const Caller& caller);
    Reply finishAttempt(const Caller& caller, std::string_view body);
    Reply grades(const Caller& caller);
    Reply logOut(const Caller& caller);

    Reply teacherLogIn(const Caller& caller, std::string_view body);
    Reply teacherLogOut(const Caller& caller);
    Reply results(const Caller& caller);
    Reply setStudentPassword(const Caller& caller, std::string_view body);
    Reply sessions(const Caller& caller);
    Reply importStore(const Caller& caller, std::string_view body);
    // The students' classes, as a folder changes them (classList.h), each in one transaction.
    Reply assignClass(const Caller& caller, std::string_view body);
    Reply renameClass(const Caller& caller, std::string_view body);
    Reply removeClass(const Caller& caller, std::string_view body);
    Reply importClasses(const Caller& caller, std::string_view body);

    // Whether the token is a live session of the teacher's: asked before a large body is read.
    bool isTeacherSession(const std::string& token);

    // Ends sessions unused for longer than the configured time. Called now and then.
    void endIdleSessions();

    Guard& guard() { return m_guard; }

private:
    struct Account {
        long long id = 0;
        std::string hash, movedPrefix;
        int failures = 0;
        long long secondsSinceFailure = 0;
    };
    // The account of the caller's session (or 0 for the teacher's), refreshing it; nullopt when
    // there is no such live session.
    std::optional<long long> sessionOf(PgConnection& database, const Caller& caller, bool teacher);
    std::string openSession(PgConnection& database, std::optional<long long> account, bool teacher,
                            const std::string& host, const std::string& address);
    // Whether `password` is the account's: by its Argon2id hash, or by what an account set up by
    // the first release keeps, which is then replaced with an Argon2id hash.
    bool passwordMatches(PgConnection& database, const Account& account, const std::string& password);
    std::optional<std::string> newHash(const std::string& password);

    template <typename Work>
    Reply withDatabase(bool teacher, Work&& work);
    // The teacher's change of the classes: committed when it answers "changed", else rolled back.
    template <typename Change>
    Reply changeClasses(const Caller& caller, Change&& change);
    // Whether the token is one of the teacher's sessions this service opened: only those may
    // take the connection kept for the teacher, so forged tokens cannot use it up.
    bool knownTeacher(const std::string& token);

    ServiceConfig m_config;
    ConnectionPool& m_pool;
    std::string m_programVersion;
    HashCost m_cost;
    Guard m_guard;
    // Argon2id takes 64 MiB a hash: only so many at once.
    std::mutex m_hashMutex;
    std::condition_variable m_hashFreed;
    int m_hashing = 0;
    // The teacher's password is one for the whole school: wrong ones slow it from everywhere.
    std::mutex m_teacherMutex;
    int m_teacherFailures = 0;
    std::set<std::string> m_teacherDigests;
    std::chrono::steady_clock::time_point m_teacherLastFailure{};
    Guard::Clock m_clock;
};

}  // namespace trigtest::service
