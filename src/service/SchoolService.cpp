/*
 * Answers the calls of the school's test program: accounts, logins, attempts, grades, the
 * teacher's tables, classes and imports. A call with a body decodes it first; then withDatabase
 * lends a connection and turns an exception from the work into a busy or failure reply. Calls for
 * a logged-in student or teacher, logouts apart, next pass sessionOf, which finds the token digest
 * that openSession stored and renews the session. Password hashing takes limited turns shared
 * between calls. The digests in m_teacherDigests, kept under m_teacherMutex, help choose the
 * connection but grant nothing. Class changes run one at a time through changeClasses.
 */
#include "service/SchoolService.h"

#include <sodium.h>

#include <array>
#include <ctime>
#include <map>
#include <set>

#include "accounts/registerAccount.h"
#include "common/quizShape.h"
#include "protocol/protocol.h"
#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "service/ServerError.h"
#include "service/migrations.h"
#include "service/movedPassword.h"
#include "store/classList.h"
#include "store/codepage.h"

namespace trigtest::service {
namespace {

namespace p = trigtest::protocol;

// How long a call waits for one of the database's connections before it says the service is busy.
constexpr std::chrono::milliseconds connectionWait{3000};
// How long a call waits for its turn to hash a password.
constexpr std::chrono::seconds hashWait{8};
// In bytes, not characters; also the limit for the name of an import's source.
constexpr std::size_t longestHost = 255;
// In bytes; bounds the logins and names of an import and the logins of a class change.
constexpr std::size_t longestField = 65535;
// Handed to Guard::waitAfter for students and for the teacher alike, so both kinds of login start
// from the same wait.
constexpr int loginFirstWaitSeconds = 5;
// A to_char format spliced into statement texts, so it carries its own single quotes. The double
// quotes make to_char copy T and Z as they stand. The Z is true only because each use converts the
// time with AT TIME ZONE 'UTC' first.
constexpr const char* isoUtc = "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'";

// The code is for the program to act on and the text is for the person to read. retryAfter is in
// seconds and stays 0 where the caller has no wait to suggest.
Reply refusal(int status, const char* code, const std::string& text, int retryAfter = 0) {
    return {status, p::encode(p::Refusal{text, code}), retryAfter};
}

// Returned before a connection is borrowed, so a body that does not decode costs the database
// nothing.
Reply malformed() {
    return refusal(400, p::badRequest, "Сервер школы не понял запрос программы: обновите программу на этом компьютере.");
}

// One reply for a token that is misshapen, unknown, idle too long or a teacher's: sessionOf does
// not tell these apart.
Reply noSession() {
    return refusal(401, p::noSession, "Сервер школы не узнал ваш вход в программу. Войдите в программу ещё раз.");
}

// Carries the same code as a student's lost session; the text alone says that the teacher's
// password is wanted.
Reply noTeacherSession() {
    return refusal(401, p::noSession, "Сервер школы не узнал вход учителя: войдите ещё раз с паролем учителя.");
}

// Reached in two ways: no connection came free within connectionWait, or a Busy was thrown because
// no hashing turn came within hashWait.
Reply busy() {
    return refusal(503, p::busy, "Сервер школы сейчас занят. Подождите несколько секунд и попробуйте ещё раз.", 5);
}

// Holds no detail of the cause. Besides exceptions, it answers the calls whose newHash gave no
// hash.
Reply failure() {
    return refusal(500, p::serviceFailure,
                   "Сервер школы не смог выполнить действие: ничего не изменено. Попробуйте ещё раз; если не выйдет, "
                   "сообщите учителю.");
}

// Status 200 says that the call was understood and carried out, not that it succeeded: "wrong",
// "taken" and "refused" travel in the body under 200 too.
Reply answer(std::string body) { return {200, std::move(body), 0}; }

std::string hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex writes two digits a byte and a closing NUL, so the buffer has one place more,
    // and that place is dropped afterwards. For 32 bytes the buffer is 65 long and the text 64.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

// Hashes the token's 64 characters, not the 32 bytes behind them, so each place that stores or
// looks up a session must start from the text. The sessions table and m_teacherDigests hold this
// digest and never the token. A plain fast hash is enough because the token is random, unlike a
// password.
std::string digestOf(const std::string& token) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return hex(digest.data(), digest.size());
}

// The exact shape openSession makes: 32 bytes as 64 lowercase hex digits. Uppercase is refused, as
// its digest would differ anyway. Callers use this to turn away a misshapen token without a
// database call.
bool looksLikeToken(const std::string& token) {
    if (token.size() != 64) return false;
    for (const char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A seat's name as the records keep it: printable, and short.
std::string cleanHost(const std::string& host) {
    // Works in bytes, so the limit can fall inside a character. For 128 two-byte Cyrillic letters
    // the loop stops at 255 bytes, in the middle of the last letter, and the trimming leaves 127
    // letters in 254 bytes. An invalid byte further forward costs everything from it onward.
    std::string clean;
    for (const char c : host) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and every non-ASCII letter would be dropped as a control character.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean.push_back(c);
        if (clean.size() >= longestHost) break;
    }
    // Cut at a whole character.
    while (!clean.empty() && !codepage::isValidUtf8(clean)) clean.pop_back();
    return clean;
}

// One place among the password hashes running at once, held for the life of the object. The count
// lives in the service, so every HashTurn must be given the same mutex, condition and counter.
// Waiting can fail, so the owner must ask got() before hashing.
class HashTurn {
public:
    HashTurn(std::mutex& mutex, std::condition_variable& freed, int& hashing, int most)
        : m_mutex(mutex), m_freed(freed), m_hashing(hashing) {
        std::unique_lock lock(m_mutex);
        // wait_for gives the condition's own value when time runs out, so m_got is false only if
        // there was still no free place after hashWait. The lock is held again by then, which
        // makes the test and the increment one step.
        m_got = m_freed.wait_for(lock, hashWait, [&] { return m_hashing < most; });
        if (m_got) ++m_hashing;
    }
    ~HashTurn() {
        // A turn that was never got was never counted; giving it back would let one hash too many
        // run later.
        if (!m_got) return;
        const std::lock_guard lock(m_mutex);
        --m_hashing;
        // One place came free, so waking one waiter is enough.
        m_freed.notify_one();
    }
    // A copy would give the same place back twice.
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;
    bool got() const { return m_got; }

private:
    // These refer to the service's own members, which must outlive the turn.
    std::mutex& m_mutex;
    std::condition_variable& m_freed;
    int& m_hashing;
    bool m_got = false;
};

// Thrown from inside a call's work when no hashing turn came, so that nested helpers need not pass
// the refusal up by hand. withDatabase catches it ahead of std::exception, its base; in the other
// order it would be reported as a failure.
class Busy : public std::exception {};

// Texts as a PostgreSQL array's literal, for "$1::text[]" (no text holds a NUL: a call's
// checks refuse one first).
std::string textArray(const std::vector<std::string>& values) {
    // Every element is quoted, so a comma, a brace, an empty text or the word NULL stays plain
    // text. The values a"b and c give {"a\"b","c"}; no values give {}, an empty array.
    std::string literal = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) literal += ',';
        literal += '"';
        for (const char c : values[i]) {
            // Inside a quoted element just these two characters are special: a bare quote would
            // end the element, and a bare backslash would swallow the character after it.
            if (c == '"' || c == '\\') literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}

// A refused change of the classes, in the words a folder uses (classRefusal): the teacher reads
// the same whichever store the classes are kept in.
p::ClassChangeAnswer classesRefused(std::string error, std::vector<std::string> unknown = {}) {
    // A status other than "changed" makes changeClasses roll the transaction back.
    return {"refused", std::move(error), std::move(unknown)};
}

// changeClasses compares this very word before it commits; a change that returned another would be
// undone.
p::ClassChangeAnswer classesChanged() { return {"changed", {}, {}}; }

p::ClassChangeAnswer unknownLogins(std::vector<std::string> unknown) {
    // The text is made before the list is moved into the answer, since it is built from the same
    // list.
    std::string error = classRefusal::unknownLogins(unknown);
    return classesRefused(std::move(error), std::move(unknown));
}

p::ClassChangeAnswer noSuchClass(const std::string& name) { return classesRefused(classRefusal::noSuchClass(name)); }

// The logins of a change that no account has, in the order given, each once.
std::vector<std::string> unknownOf(PgConnection& database, const std::vector<std::string>& logins) {
    // WITH ORDINALITY numbers the logins as they came, and ordering by that number keeps the
    // teacher's order. If b, x, y, x is asked and only b has an account, the rows are x, y, x and
    // the set below reduces them to x, y.
    const PgResult missing = database.query(
        "SELECT u.login FROM unnest($1::text[]) WITH ORDINALITY AS u(login, n) "
        "WHERE NOT EXISTS (SELECT FROM trigtest.accounts a WHERE a.login = u.login) ORDER BY u.n",
        {textArray(logins)});
    std::vector<std::string> unknown;
    std::set<std::string> seen;
    for (int row = 0; row < missing.rows(); ++row) {
        std::string login = missing.text(row, 0);
        if (seen.insert(login).second) unknown.push_back(std::move(login));
    }
    return unknown;
}

}  // namespace

// The guard takes a copy of the clock, and m_clock then takes the original. Members are
// initialised in the order of their declaration, so m_guard has to be declared before m_clock;
// otherwise it would copy a clock already moved from.
SchoolService::SchoolService(const ServiceConfig& config, ConnectionPool& pool, std::string programVersion,
                             HashCost cost, Guard::Clock clock)
    : m_config(config),
      m_pool(pool),
      m_programVersion(std::move(programVersion)),
      m_cost(cost),
      m_guard(config, clock),
      m_clock(std::move(clock)) {
    // A result of 1 means that libsodium was already started and is fine; only a negative one is a
    // failure. This has to come before any token is drawn or password hashed.
    if (sodium_init() < 0) throw ServerError(ServerError::Kind::Failed, "libsodium не запустилась.");
}

// Runs one call's work on a borrowed connection and always comes back with a reply. The teacher
// flag is passed to the pool to choose the connection; it proves nothing about the caller, so the
// work still has to check the session. The connection stays borrowed until the work returns, waits
// for a hashing turn included.
template <typename Work>
Reply SchoolService::withDatabase(bool teacher, Work&& work) {
    try {
        // Inside the try, so a failure to connect is logged and answered like any other. An empty
        // lease is the ordinary case of all connections being in use for the whole wait.
        std::optional<ConnectionPool::Lease> lease = m_pool.acquire(teacher, connectionWait);
        if (!lease) return busy();
        return work(**lease);
    } catch (const Busy&) {
        return busy();
    } catch (const std::exception& error) {
        // The administrator reads why in the service's log; the client learns only that it failed.
        std::fprintf(stderr, "trigtest-server: %s\n", error.what());
        return failure();
    }
}

// Needs no session. The schema version is read through a borrowed connection, so when the database
// cannot be reached the reply is busy or failure rather than a health answer.
Reply SchoolService::health() {
    return withDatabase(false, [&](PgConnection& database) {
        p::Health health;
        health.programVersion = m_programVersion;
        health.schema = schemaVersion(database);
        health.time = static_cast<long long>(std::time(nullptr));
        return answer(p::encode(health));
    });
}

// There are two ways to get no hash: a missing turn throws Busy and ends the whole call, while an
// empty result means that hashing itself failed and is left to the caller.
std::optional<std::string> SchoolService::newHash(const std::string& password) {
    const HashTurn turn(m_hashMutex, m_hashFreed, m_hashing, m_config.hashingAtOnce);
    if (!turn.got()) throw Busy();
    return hashPasswordForStore(password, m_cost);
}

// Checks and renews the session in one statement, so it cannot expire between the two. The idle
// time counts from the last call: with sessionMinutes at 60, a session used 59 minutes ago passes
// and starts afresh, and one used 61 minutes ago does not, even if its row is still there. A
// student's token never passes as a teacher's, nor the reverse.
std::optional<long long> SchoolService::sessionOf(PgConnection& database, const Caller& caller, bool teacher) {
    if (!looksLikeToken(caller.token)) return std::nullopt;
    const PgResult found = database.query(
        "UPDATE trigtest.sessions SET last_seen = now() WHERE token_digest = pg_catalog.decode($1, 'hex') "
        "AND teacher = $2 AND last_seen > now() - pg_catalog.make_interval(mins => $3::integer) "
        "RETURNING coalesce(account_id, 0)",
        {digestOf(caller.token), teacher ? "true" : "false", std::to_string(m_config.sessionMinutes)});
    if (found.rows() != 1) return std::nullopt;
    // A teacher's session has no account and gives 0, so callers must test whether there is a
    // value, not whether it is nonzero.
    return std::stoll(found.text(0, 0));
}

// Returns the token in the clear; the row keeps its digest, so the token cannot be read back later
// and has to reach the client in this reply.
std::string SchoolService::openSession(PgConnection& database, std::optional<long long> account, bool teacher,
                                       const std::string& host, const std::string& address) {
    std::array<unsigned char, 32> bytes{};
    // The token is the whole proof of a login, so its 32 bytes come from libsodium's cryptographic
    // source.
    randombytes_buf(bytes.data(), bytes.size());
    const std::string token = hex(bytes.data(), bytes.size());
    // Without an account the column is stored as NULL, as for the teacher; sessionOf later reads
    // that as 0.
    database.query(
        "INSERT INTO trigtest.sessions (token_digest, account_id, teacher, host, address) "
        "VALUES (pg_catalog.decode($1, 'hex'), $2, $3, $4, $5)",
        {digestOf(token), account ? std::optional<std::string>(std::to_string(*account)) : std::nullopt,
         teacher ? "true" : "false", host, address});
    return token;
}

// The answer comes out through live, and the reply is dropped. When the database is busy or fails,
// live keeps its false, so doubt counts as no session. A true answer has also renewed the session.
bool SchoolService::isTeacherSession(const std::string& token) {
    bool live = false;
    withDatabase(knownTeacher(token), [&](PgConnection& database) {
        live = sessionOf(database, {{}, token}, true).has_value();
        return answer("{}");
    });
    return live;
}

// Looks in memory only and decides which connection to borrow, before there is one to ask the
// database with. A miss is not a refusal: the set starts empty, so a live session may be absent
// until endIdleSessions reads it from the table, and sessionOf still has the last word.
bool SchoolService::knownTeacher(const std::string& token) {
    if (!looksLikeToken(token)) return false;
    const std::lock_guard lock(m_teacherMutex);
    return m_teacherDigests.contains(digestOf(token));
}

// Deletes with the exact opposite of sessionOf's time condition, so no session that would still
// pass is removed. Then it rebuilds the set of teacher digests from the rows left, which drops
// expired ones and picks up those this object has not seen.
void SchoolService::endIdleSessions() {
    withDatabase(true, [&](PgConnection& database) {
        database.query("DELETE FROM trigtest.sessions WHERE last_seen <= now() - pg_catalog.make_interval(mins => $1::integer)",
                       {std::to_string(m_config.sessionMinutes)});
        // encode gives lowercase hex, the same form as digestOf, so the texts can be compared as
        // they are.
        const PgResult live = database.query("SELECT pg_catalog.encode(token_digest, 'hex') FROM trigtest.sessions WHERE teacher");
        std::set<std::string> digests;
        for (int row = 0; row < live.rows(); ++row) digests.insert(live.text(row, 0));
        // Taken after the queries, so logins and lookups do not wait for the database.
        const std::lock_guard lock(m_teacherMutex);
        m_teacherDigests = std::move(digests);
        return answer("{}");
    });
}

// Chooses the check by how the account is stored: an Argon2 hash without a moved prefix is checked
// here, the older forms through the database. A form it cannot check counts as a mismatch, while a
// missing hashing turn throws Busy, so the student is not charged with a wrong password.
bool SchoolService::passwordMatches(PgConnection& database, const Account& account, const std::string& password) {
    if (account.movedPrefix.empty() && isPasswordHash(account.hash)) {
        // An Argon2 hash names its own memory and time, and checking it spends that much. The
        // limits are therefore tested before a turn is taken.
        if (!withinCostLimits(account.hash)) return false;
        const HashTurn turn(m_hashMutex, m_hashFreed, m_hashing, m_config.hashingAtOnce);
        if (!turn.got()) throw Busy();
        // Qualified to reach the free function; the bare name would find this member.
        return trigtest::passwordMatches(account.hash, password);
    }
    // An account of the first release: a Blowfish crypt() of the password, or, for one moved
    // from a folder then, of its Argon2 digest. Checked by pgcrypto where the database has it.
    std::string secret = password;
    // For a moved account the old hash was made from an Argon2 digest. The digest is made again
    // from the typed password and the kept prefix, and takes the password's place below.
    if (!account.movedPrefix.empty()) {
        // The turn ends with this block, so it is not held during the queries that follow.
        const HashTurn turn(m_hashMutex, m_hashFreed, m_hashing, m_config.hashingAtOnce);
        if (!turn.got()) throw Busy();
        const std::optional<std::string> digest = movedPasswordDigest(account.movedPrefix, password);
        if (!digest) return false;
        secret = *digest;
    }
    // "$2" opens the Blowfish hashes of crypt(); any other text here is a form nobody can check
    // and counts as a mismatch.
    if (!account.hash.starts_with("$2")) return false;
    // The extension may be installed in any schema, so its place is looked up instead of relying
    // on the search path. quote_ident makes the name fit to be joined into the statement, where a
    // parameter cannot stand for a schema.
    const PgResult schema = database.query(
        "SELECT pg_catalog.quote_ident(n.nspname) FROM pg_catalog.pg_extension e "
        "JOIN pg_catalog.pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'pgcrypto'");
    // Without pgcrypto an old hash cannot be checked, and the password counts as wrong.
    if (schema.rows() != 1) return false;
    const std::string statement = "SELECT " + schema.text(0, 0) + ".crypt($1, $2) = $2";
    // crypt() takes the salt and cost from the stored hash and gives that same text back when the
    // secret is right. PostgreSQL writes a true boolean as "t".
    return database.query(statement.c_str(), {secret, account.hash}).text(0, 0) == "t";
}

// The steps go from cheap to dear: the form, the address's budget, the login, and only then the
// slow hash.
Reply SchoolService::registerStudent(const Caller& caller, std::string_view body) {
    const auto form = p::decode<p::Registration>(body);
    if (!form) return malformed();
    const RegistrationForm registration{form->surname, form->firstName, form->login, form->password};
    const RegistrationOutcome checked = checkRegistrationForm(registration);
    // Comes before the budget, so a form with a mistake in it does not use up one of the address's
    // registrations.
    if (!readyToStore(checked)) {
        return answer(p::encode(p::RegistrationAnswer{"invalid", checked.notice ? checked.notice->text : ""}));
    }
    // Spent whatever follows, so trying a login that proves to be taken counts as well.
    if (!m_guard.take(Guard::Budget::Registration, caller.address)) {
        // The suggested wait is roughly the time in which one more registration is due: at 20 an
        // hour, 3600 / 20 + 1 = 181 seconds. The max keeps a setting of 0 from dividing by zero.
        return refusal(429, p::tooMany,
                       "С этого компьютера за последний час зарегистрировано слишком много учеников. "
                       "Попробуйте позже или попросите учителя.",
                       3600 / std::max(1, m_config.registrationsPerHour) + 1);
    }
    return withDatabase(false, [&](PgConnection& database) {
        const auto taken = [&] {
            return p::encode(p::RegistrationAnswer{"taken", {}});
        };
        // Spares the hash for a login plainly taken. It settles nothing, since another
        // registration may come in while this one hashes; the insert decides.
        if (database.query("SELECT 1 FROM trigtest.accounts WHERE login = $1", {form->login}).rows() != 0)
            return answer(taken());
        const std::optional<std::string> hash = newHash(form->password);
        if (!hash) return failure();
        // All parts of one statement see the table as it was before the statement, so "first" is
        // true only if there were no accounts yet, in spite of the row being added. ON CONFLICT
        // turns a login taken meanwhile into no row instead of an error.
        const PgResult inserted = database.query(
            "WITH alone AS (SELECT NOT EXISTS (SELECT FROM trigtest.accounts) AS first) "
            "INSERT INTO trigtest.accounts (login, surname, first_name, password_hash) "
            "VALUES ($1, $2, $3, $4) ON CONFLICT (login) DO NOTHING RETURNING (SELECT first FROM alone)",
            {form->login, form->surname, form->firstName, *hash});
        if (inserted.rows() != 1) return answer(taken());
        return answer(p::encode(p::RegistrationAnswer{inserted.text(0, 0) == "t" ? "first" : "registered", {}}));
    });
}

// Two waits are looked at before the password: that of the address, kept by the guard, and that of
// the account, kept in its row. The account's wait therefore follows the login from one PC to
// another.
Reply SchoolService::logIn(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::LogIn>(body);
    if (!request) return malformed();
    // Before withDatabase, so an address that is being slowed holds no connection.
    if (const int wait = m_guard.passwordWait(caller.address); wait > 0)
        return answer(p::encode(p::LogInAnswer{"slowed", {}, wait}));
    return withDatabase(false, [&](PgConnection& database) {
        // The seconds since the last failure are counted by the database's clock, the one that
        // wrote last_failure. With no failure recorded they come out as 0.
        const PgResult found = database.query(
            "SELECT id, password_hash, coalesce(argon2id_prefix, ''), failures, "
            "coalesce(extract(epoch FROM now() - last_failure)::bigint, 0) FROM trigtest.accounts WHERE login = $1",
            {request->login});
        if (found.rows() != 1) return answer(p::encode(p::LogInAnswer{"unknown", {}, 0}));
        const Account account{std::stoll(found.text(0, 0)), found.text(0, 1), found.text(0, 2),
                              std::stoi(found.text(0, 3)), std::stoll(found.text(0, 4))};
        const int loginWait = Guard::waitAfter(account.failures, m_config.loginSlowAfter, loginFirstWaitSeconds,
                                               m_config.loginMaxWaitSeconds);
        // Only the remainder is reported: a wait of 20 seconds with 12 already gone gives 8. The
        // password is not looked at, so a try made too early neither counts as a failure nor
        // starts the wait again.
        if (loginWait > account.secondsSinceFailure) {
            return answer(p::encode(
                p::LogInAnswer{"slowed", {}, static_cast<int>(loginWait - account.secondsSinceFailure)}));
        }
        const std::string id = std::to_string(account.id);
        if (!passwordMatches(database, account, request->password)) {
            // Counted at once, outside any transaction: nothing the client does undoes it.
            m_guard.passwordFailed(caller.address);
            // The count is raised in the statement itself, so simultaneous wrong tries each add
            // one. It stops at 1000.
            database.query(
                "UPDATE trigtest.accounts SET failures = least(failures + 1, 1000), last_failure = now() WHERE id = $1",
                {id});
            return answer(p::encode(p::LogInAnswer{"wrong", {}, 0}));
        }
        m_guard.passwordMatched(caller.address);
        // Only at a login is the password at hand in the clear, so this is where an old form, or a
        // hash that needsRehash reports for the current cost, can be replaced.
        const bool rehash = !account.movedPrefix.empty() || !isPasswordHash(account.hash) ||
                            needsRehash(account.hash, m_cost);
        if (rehash) {
            // When hashing gives nothing the old hash stays, and the login goes on, for the
            // password has already matched.
            if (const std::optional<std::string> hash = newHash(request->password)) {
                // Both columns change in one statement because passwordMatches reads them
                // together: a prefix left beside a new Argon2 hash would send it down the old
                // path, which refuses anything not starting with "$2".
                database.query(
                    "UPDATE trigtest.accounts SET password_hash = $2, argon2id_prefix = NULL WHERE id = $1",
                    {id, *hash});
            }
        }
        // The condition on failures saves a write at the usual login, where there is nothing to
        // clear.
        database.query("UPDATE trigtest.accounts SET failures = 0, last_failure = NULL WHERE id = $1 AND failures <> 0",
                       {id});
        // The host is the client's own word, so it is cleaned before it is stored; startAttempt
        // later copies it from the session.
        const std::string token = openSession(database, account.id, false, cleanHost(request->host), caller.address);
        return answer(p::encode(p::LogInAnswer{"ok", token, 0}));
    });
}

// Takes no body: the account and the host come from the session, and the variant is drawn here.
Reply SchoolService::startAttempt(const Caller& caller) {
    return withDatabase(false, [&](PgConnection& database) {
        const std::optional<long long> account = sessionOf(database, caller, false);
        if (!account) return noSession();
        // After the session check, so a call without a live session spends none of the address's
        // budget.
        if (!m_guard.take(Guard::Budget::Attempt, caller.address)) {
            return refusal(429, p::tooMany,
                           "С этого компьютера за последний час начато слишком много тестов. Попробуйте позже.",
                           3600 / std::max(1, m_config.attemptsPerHour) + 1);
        }
        // Drawn here, from the system's cryptographic source: nothing a PC sends can choose it.
        p::StartAnswer started;
        if (m_config.generatedVariants) {
            // randombytes_uniform gives 0 up to one less than its argument, without bias, so the
            // identities run from firstGeneratedIdentity through firstGeneratedIdentity +
            // generatedIdentityCount - 1.
            started.variant =
                firstGeneratedIdentity +
                static_cast<int>(randombytes_uniform(static_cast<std::uint32_t>(generatedIdentityCount)));
            // Made before the attempt is recorded: a variant that cannot be made leaves no attempt.
            // The seat gets its texts only; the key stays here.
            const DrawnVariant drawn = drawnVariant(started.variant);
            started.texts.assign(drawn.texts.texts.begin(), drawn.texts.texts.end());
            started.spoken.assign(drawn.spoken.texts.begin(), drawn.spoken.texts.end());
        } else {
            // Fixed variants are numbered from 1, so the drawn 0 to variantCount - 1 is moved up
            // by one. No texts are sent in this case.
            started.variant =
                1 + static_cast<int>(randombytes_uniform(static_cast<std::uint32_t>(variantCount)));
        }
        // Selecting from the session's row gives the attempt the account and host recorded at
        // login. If the session was ended since the check above, nothing is selected, no attempt
        // is made and the caller is told to log in again.
        const PgResult inserted = database.query(
            "INSERT INTO trigtest.attempts (account_id, host, address, variant) "
            "SELECT s.account_id, s.host, $2, $3 FROM trigtest.sessions s "
            "WHERE s.token_digest = pg_catalog.decode($1, 'hex') RETURNING id",
            {digestOf(caller.token), caller.address, std::to_string(started.variant)});
        if (inserted.rows() != 1) return noSession();
        started.attempt = std::stoll(inserted.text(0, 0));
        return answer(p::encode(started));
    });
}

// Grades an attempt exactly once. The request supplies the attempt's id and the boxes; the
// variant, score, errors and grade are settled here.
Reply SchoolService::finishAttempt(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::Finish>(body);
    // Empty both when the body does not decode and when its boxes are not in the expected form, so
    // the one test below covers both.
    const auto boxes = request ? p::boxesFrom(request->boxes) : std::nullopt;
    if (!boxes) return malformed();
    return withDatabase(false, [&](PgConnection& database) {
        const std::optional<long long> account = sessionOf(database, caller, false);
        if (!account) return noSession();
        // From here on each reply has to be preceded by COMMIT or ROLLBACK, or the connection
        // would go back with its transaction open.
        database.query("BEGIN");
        // FOR UPDATE holds the row until the transaction ends. A second finish of the same attempt
        // waits here, then sees finished_at set and is answered "finished" instead of being graded
        // again. The account condition hides other students' attempts, and moved results are never
        // open to finishing.
        const PgResult attempt = database.query(
            "SELECT variant, finished_at IS NOT NULL FROM trigtest.attempts "
            "WHERE id = $1 AND account_id = $2 AND NOT imported FOR UPDATE",
            {std::to_string(request->attempt), std::to_string(*account)});
        // An attempt that does not exist and one that belongs to somebody else get the same reply.
        if (attempt.rows() != 1) {
            database.query("ROLLBACK");
            return refusal(404, p::notFound,
                           "Сервер школы не нашёл этот тест среди начатых вами: закройте окно теста и начните тест заново.");
        }
        if (attempt.text(0, 1) == "t") {
            database.query("ROLLBACK");
            // The 0 and the empty texts are fillers, not a result; the stored score is left as it
            // was.
            return answer(p::encode(p::FinishAnswer{"finished", 0, {}, {}}));
        }
        AnswerSheet sheet;
        sheet.boxes = *boxes;
        // The key of the variant this service drew and stored, whatever the request says.
        const int variantNumber = std::stoi(attempt.text(0, 0));
        const Score score = scoreAnswers(variantNumber, sheet);
        const std::string grade = gradeForScore(score.score);
        // The boxes are stored as the text that came, which boxesFrom has already accepted, next
        // to the results worked out from them.
        database.query(
            "UPDATE trigtest.attempts SET finished_at = now(), boxes = $2, score = $3, errors = $4, grade = $5 "
            "WHERE id = $1",
            {std::to_string(request->attempt), request->boxes, std::to_string(score.score), score.errors, grade});
        database.query("COMMIT");
        // Sent after COMMIT, so the student never sees a grade that was not stored.
        return answer(p::encode(p::FinishAnswer{"graded", score.score, score.errors, grade}));
    });
}

// Gives the grades alone, oldest first, with the id settling equal times. Moved results are
// included, since they carry a grade too, and unfinished attempts are left out.
Reply SchoolService::grades(const Caller& caller) {
    return withDatabase(false, [&](PgConnection& database) {
        const std::optional<long long> account = sessionOf(database, caller, false);
        if (!account) return noSession();
        const PgResult rows = database.query(
            "SELECT grade FROM trigtest.attempts WHERE account_id = $1 AND grade IS NOT NULL ORDER BY finished_at, id",
            {std::to_string(*account)});
        p::GradesAnswer grades;
        for (int row = 0; row < rows.rows(); ++row) grades.grades.push_back(rows.text(row, 0));
        return answer(p::encode(grades));
    });
}

Reply SchoolService::logOut(const Caller& caller) {
    // A token of the wrong shape can have no session, so there is nothing to end. Logging out
    // gives the same answer whether or not a row was there, so it can be repeated.
    if (!looksLikeToken(caller.token)) return answer("{}");
    return withDatabase(false, [&](PgConnection& database) {
        // "NOT teacher" keeps this call from ending a teacher's session, which would leave its
        // digest behind in m_teacherDigests.
        database.query("DELETE FROM trigtest.sessions WHERE token_digest = pg_catalog.decode($1, 'hex') AND NOT teacher",
                       {digestOf(caller.token)});
        return answer("{}");
    });
}

// The teacher has one password and no account, so failures are counted in this object for all
// addresses together, beside the guard's count for each address. A success clears the shared
// count.
Reply SchoolService::teacherLogIn(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::TeacherLogIn>(body);
    if (!request) return malformed();
    if (const int wait = m_guard.passwordWait(caller.address); wait > 0)
        return answer(p::encode(p::LogInAnswer{"slowed", {}, wait}));
    {
        // Held for this block only: the hash further down is slow and must not keep other calls
        // from the shared state.
        const std::lock_guard lock(m_teacherMutex);
        const int wait = Guard::waitAfter(m_teacherFailures, m_config.loginSlowAfter, loginFirstWaitSeconds,
                                          m_config.loginMaxWaitSeconds);
        // Measured with the clock given to the constructor, the same one that stamps the failure
        // below, so the two times can be subtracted.
        const auto passed =
            std::chrono::duration_cast<std::chrono::seconds>(m_clock() - m_teacherLastFailure).count();
        if (wait > passed) return answer(p::encode(p::LogInAnswer{"slowed", {}, static_cast<int>(wait - passed)}));
    }
    return withDatabase(true, [&](PgConnection& database) {
        const PgResult stored = database.query("SELECT coalesce(teacher_hash, '') FROM trigtest.settings");
        // A missing settings row and a NULL hash both end as an empty text, which means that no
        // password is set. This is answered before any hashing and is not counted as a failure.
        const std::string hash = stored.rows() == 1 ? stored.text(0, 0) : std::string();
        if (hash.empty()) {
            return refusal(403, p::noSession,
                           "Пароль учителя на сервере школы ещё не задан: администратор задаёт его командой "
                           "trigtest-server --set-teacher-password.");
        }
        bool matches = false;
        {
            // The braces give the turn back as soon as the check is done, before the session is
            // written.
            const HashTurn turn(m_hashMutex, m_hashFreed, m_hashing, m_config.hashingAtOnce);
            if (!turn.got()) throw Busy();
            // The cost is tested first and && stops there, so a hash beyond the limits is never
            // computed and counts as a mismatch.
            matches = withinCostLimits(hash) && trigtest::passwordMatches(hash, request->password);
        }
        if (!matches) {
            m_guard.passwordFailed(caller.address);
            const std::lock_guard lock(m_teacherMutex);
            ++m_teacherFailures;
            m_teacherLastFailure = m_clock();
            return answer(p::encode(p::LogInAnswer{"wrong", {}, 0}));
        }
        m_guard.passwordMatched(caller.address);
        {
            const std::lock_guard lock(m_teacherMutex);
            m_teacherFailures = 0;
        }
        // No account and no host: the session is marked as the teacher's by its flag alone.
        const std::string token = openSession(database, std::nullopt, true, {}, caller.address);
        {
            const std::lock_guard lock(m_teacherMutex);
            // Added once the row exists, so the teacher's very next call can already borrow a
            // teacher's connection.
            m_teacherDigests.insert(digestOf(token));
        }
        return answer(p::encode(p::LogInAnswer{"ok", token, 0}));
    });
}

Reply SchoolService::teacherLogOut(const Caller& caller) {
    if (!looksLikeToken(caller.token)) return answer("{}");
    // The connection is chosen while the digest is still in the set.
    return withDatabase(knownTeacher(caller.token), [&](PgConnection& database) {
        database.query("DELETE FROM trigtest.sessions WHERE token_digest = pg_catalog.decode($1, 'hex') AND teacher",
                       {digestOf(caller.token)});
        const std::lock_guard lock(m_teacherMutex);
        // After the DELETE: if that throws, the digest stays, and a repeated logout chooses the
        // same connection again.
        m_teacherDigests.erase(digestOf(caller.token));
        return answer("{}");
    });
}

// Collects what the teacher's tables need: students, finished results, unfinished attempts and
// classes. The four queries share one snapshot, so a result cannot name a student missing from the
// list because he registered between two of them.
Reply SchoolService::results(const Caller& caller) {
    return withDatabase(knownTeacher(caller.token), [&](PgConnection& database) {
        if (!sessionOf(database, caller, true)) return noTeacherSession();
        // The accounts and the results as they stood at one moment.
        database.query("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        p::ResultsAnswer tables;
        const PgResult students = database.query(
            "SELECT login, surname, first_name FROM trigtest.accounts ORDER BY registered_at, id");
        tables.students.reserve(static_cast<std::size_t>(students.rows()));
        for (int row = 0; row < students.rows(); ++row)
            tables.students.push_back({students.text(row, 0), students.text(row, 1), students.text(row, 2)});
        // Moved results may lack a variant, boxes, score or errors. The coalesce calls matter for
        // the numbers, since NULL would arrive as an empty text and std::stoi would throw on it.
        const std::string statement =
            std::string("SELECT t.id, a.login, a.surname, a.first_name, t.host, coalesce(t.variant, 0), "
                        "to_char(t.finished_at AT TIME ZONE 'UTC', ") +
            isoUtc +
            "), coalesce(t.boxes, ''), coalesce(t.score, 0), coalesce(t.errors, ''), t.grade "
            "FROM trigtest.attempts t JOIN trigtest.accounts a ON a.id = t.account_id "
            "WHERE t.grade IS NOT NULL ORDER BY t.finished_at, t.id";
        const PgResult rows = database.query(statement.c_str());
        // Begun on a seat and never finished; moved results were always finished.
        const std::string begun =
            std::string(
                "SELECT t.id, a.login, t.host, t.variant, to_char(t.started_at AT TIME ZONE 'UTC', ") +
            isoUtc +
            ") FROM trigtest.attempts t JOIN trigtest.accounts a ON a.id = t.account_id "
            "WHERE t.finished_at IS NULL AND NOT t.imported AND t.variant IS NOT NULL ORDER BY t.started_at, "
            "t.id";
        const PgResult unfinished = database.query(begun.c_str());
        const PgResult classes = database.query(
            "SELECT a.login, c.name FROM trigtest.classes c JOIN trigtest.accounts a ON a.id = c.account_id");
        // The rows are already held in the results, so the snapshot is let go before the answer is
        // put together.
        database.query("COMMIT");
        for (int row = 0; row < classes.rows(); ++row)
            tables.classes.emplace(classes.text(row, 0), classes.text(row, 1));
        tables.results.reserve(static_cast<std::size_t>(rows.rows()));
        for (int row = 0; row < rows.rows(); ++row) {
            // Filled by position: the order of the columns in the SELECT, the indexes here and the
            // fields of the row type must change together.
            tables.results.push_back({std::stoll(rows.text(row, 0)), rows.text(row, 1), rows.text(row, 2),
                                      rows.text(row, 3), rows.text(row, 4), std::stoi(rows.text(row, 5)),
                                      rows.text(row, 6), rows.text(row, 7), std::stoi(rows.text(row, 8)),
                                      rows.text(row, 9), rows.text(row, 10)});
        }
        tables.unfinished.reserve(static_cast<std::size_t>(unfinished.rows()));
        for (int row = 0; row < unfinished.rows(); ++row) {
            // The variant is read without a coalesce because the query leaves out attempts that
            // have none.
            tables.unfinished.push_back({std::stoll(unfinished.text(row, 0)), unfinished.text(row, 1),
                                         unfinished.text(row, 2), std::stoi(unfinished.text(row, 3)),
                                         unfinished.text(row, 4)});
        }
        return answer(p::encode(tables));
    });
}

// Replaces a student's password, ends his sessions and clears his failed logins, together or not
// at all.
Reply SchoolService::setStudentPassword(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::StudentPassword>(body);
    if (!request) return malformed();
    return withDatabase(knownTeacher(caller.token), [&](PgConnection& database) {
        if (!sessionOf(database, caller, true)) return noTeacherSession();
        if (request->password.empty()) return answer(p::encode(p::StudentPasswordAnswer{"empty"}));
        // Spares the slow hash for a login without an account; the UPDATE below checks again, as
        // the account may be gone by then.
        if (database.query("SELECT 1 FROM trigtest.accounts WHERE login = $1", {request->login}).rows() != 1)
            return answer(p::encode(p::StudentPasswordAnswer{"unknown"}));
        // Hashed before BEGIN, so the wait for a turn does not keep a transaction open.
        const std::optional<std::string> hash = newHash(request->password);
        if (!hash) return failure();
        database.query("BEGIN");
        // Clearing the prefix makes passwordMatches treat the hash as a current one. Clearing the
        // failures lets the student use the new password at once, without sitting out a wait
        // earned with the old one.
        const PgResult changed = database.query(
            "UPDATE trigtest.accounts SET password_hash = $2, argon2id_prefix = NULL, failures = 0, "
            "last_failure = NULL WHERE login = $1 RETURNING id",
            {request->login, *hash});
        if (changed.rows() != 1) {
            database.query("ROLLBACK");
            return answer(p::encode(p::StudentPasswordAnswer{"unknown"}));
        }
        // Whoever was logged in with the old password is no longer.
        database.query("DELETE FROM trigtest.sessions WHERE account_id = $1", {changed.text(0, 0)});
        // Makes the new password and the end of the old sessions visible at the same moment.
        database.query("COMMIT");
        return answer(p::encode(p::StudentPasswordAnswer{"changed"}));
    });
}

// Lists students' and teachers' sessions alike, the caller's own included.
Reply SchoolService::sessions(const Caller& caller) {
    return withDatabase(knownTeacher(caller.token), [&](PgConnection& database) {
        if (!sessionOf(database, caller, true)) return noTeacherSession();
        // The left join keeps the teacher's sessions, which have no account and show an empty
        // login. The time condition is sessionOf's, so an expired session is not listed even while
        // its row awaits endIdleSessions.
        const std::string statement =
            std::string("SELECT coalesce(a.login, ''), s.host, s.address, to_char(s.started_at AT TIME ZONE 'UTC', ") +
            isoUtc + "), to_char(s.last_seen AT TIME ZONE 'UTC', " + isoUtc +
            ") FROM trigtest.sessions s LEFT JOIN trigtest.accounts a ON a.id = s.account_id "
            "WHERE s.last_seen > now() - pg_catalog.make_interval(mins => $1::integer) ORDER BY s.started_at";
        const PgResult rows = database.query(statement.c_str(), {std::to_string(m_config.sessionMinutes)});
        p::SessionsAnswer answerRows;
        for (int row = 0; row < rows.rows(); ++row) {
            answerRows.sessions.push_back(
                {rows.text(row, 0), rows.text(row, 1), rows.text(row, 2), rows.text(row, 3), rows.text(row, 4)});
        }
        return answer(p::encode(answerRows));
    });
}

// Moves accounts and results from a folder store in one transaction. It can be run again: what is
// already on the server is counted as known and not changed.
Reply SchoolService::importStore(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::Import>(body);
    if (!request || request->source.empty() || request->source.size() > longestHost) return malformed();
    return withDatabase(knownTeacher(caller.token), [&](PgConnection& database) {
        if (!sessionOf(database, caller, true)) return noTeacherSession();
        // Its text promises that nothing was written, which holds because it is used only before
        // BEGIN. A new check that refuses inside the transaction would have to roll back first.
        const auto refused = [](const std::string& why) {
            return refusal(400, p::badRequest, "Перенос отменён, на сервер ничего не записано: " + why + ".");
        };
        // All the accounts are checked before the first is written, so one bad account refuses the
        // whole import.
        for (const p::ImportAccount& account : request->accounts) {
            if (account.login.empty() || account.login.size() > longestField || account.surname.size() > longestField ||
                account.firstName.size() > longestField)
                return refused("в папке есть учётная запись с пустым или слишком длинным логином или именем");
            // Only a hash, never a password, and only one this program can check.
            if (!account.hash.starts_with("$argon2") || !isPasswordHash(account.hash) ||
                !withinCostLimits(account.hash))
                return refused("пароль учётной записи «" + account.login + "» хранится в неизвестном виде");
        }
        p::ImportAnswer summary;
        database.query("BEGIN");
        // From login to account id, as text. An empty id means that the account was not made by
        // this import and has not been found yet.
        std::map<std::string, std::string> idByLogin;
        for (const p::ImportAccount& account : request->accounts) {
            // A login repeated within the request counts once, and its first entry wins.
            if (idByLogin.contains(account.login)) continue;
            const PgResult inserted = database.query(
                "INSERT INTO trigtest.accounts (login, surname, first_name, password_hash) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (login) DO NOTHING RETURNING id",
                {account.login, account.surname, account.firstName, account.hash});
            if (inserted.rows() == 1) {
                idByLogin.emplace(account.login, inserted.text(0, 0));
                ++summary.accounts;
            } else {
                // An account already on the server keeps its own names and password; the imported
                // ones are dropped.
                ++summary.accountsKnown;
                idByLogin.emplace(account.login, "");
            }
        }
        // Together with the result's number this is the key by which a repeated import recognises
        // its rows, so changing the prefix would import old results a second time.
        const std::string source = "folder:" + request->source;
        for (const p::ImportResult& result : request->results) {
            // Looks the id up only when a result needs it and remembers what it found. A login may
            // have results here though the request holds no account for it, as long as the server
            // has one.
            auto id = idByLogin.find(result.login);
            if (id == idByLogin.end() || id->second.empty()) {
                const PgResult known =
                    database.query("SELECT id FROM trigtest.accounts WHERE login = $1", {result.login});
                id = idByLogin.insert_or_assign(result.login, known.rows() == 1 ? known.text(0, 0) : "").first;
            }
            // Without an account, a proper grade or a number from 1 up there is nothing to store
            // the result under; it is counted and the import goes on.
            if (id->second.empty() || !isGradeText(result.grade) || result.number < 1) {
                ++summary.resultsLeftBehind;
                continue;
            }
            // A generated variant's identity is kept as well as a fixed number.
            const bool detailed = isVariantNumber(result.variant) && p::boxesFrom(result.boxes) &&
                                  result.score >= lowestScore && result.score <= highestScore &&
                                  p::isUtcTimeText(result.finishedAt);
            // The details are kept together or not at all. If the score, say, is out of range,
            // then the variant, time, boxes, score and errors are all stored as NULL, the grade is
            // kept and the moment of import stands in for the time. A source and number already
            // present give no row, which is counted as known below.
            const PgResult inserted = database.query(
                "INSERT INTO trigtest.attempts (account_id, host, variant, started_at, finished_at, boxes, score, "
                "errors, grade, imported, import_source, import_number) "
                "VALUES ($1, $2, $3, coalesce($4::timestamptz, now()), coalesce($4::timestamptz, now()), $5, $6, $7, "
                "$8, true, $9, $10) ON CONFLICT (import_source, import_number) DO NOTHING RETURNING id",
                {id->second, cleanHost(result.host),
                 detailed ? std::optional<std::string>(std::to_string(result.variant)) : std::nullopt,
                 detailed ? std::optional<std::string>(result.finishedAt) : std::nullopt,
                 detailed ? std::optional<std::string>(result.boxes) : std::nullopt,
                 detailed ? std::optional<std::string>(std::to_string(result.score)) : std::nullopt,
                 detailed ? std::optional<std::string>(result.errors.substr(0, 64)) : std::nullopt, result.grade, source,
                 std::to_string(result.number)});
            if (inserted.rows() == 1) {
                ++summary.results;
            } else {
                ++summary.resultsKnown;
            }
        }
        database.query("COMMIT");
        return answer(p::encode(summary));
    });
}

namespace {

// A call's logins within the bounds of the teacher's calls: a school's students at most, each
// no longer than an account's field and without a NUL, which no login has.
std::optional<Reply> outOfBounds(const std::vector<std::string>& logins) {
    // Checked before a connection is borrowed and before the classes are locked. An empty result
    // means that the logins may go on.
    if (logins.size() > p::maxClassLogins) {
        return refusal(413, p::tooLarge,
                       "Сервер школы меняет классы не больше чем " + std::to_string(p::maxClassLogins) +
                           " учеников за раз. Классы не изменены.");
    }
    for (const std::string& login : logins) {
        // textArray relies on this: libpq reads a text value up to its first NUL, so one inside a
        // login would cut the array short.
        if (login.size() > longestField || login.find('\0') != std::string::npos) return malformed();
    }
    return std::nullopt;
}

}  // namespace

// The frame of every class change: teacher's session, transaction, lock, then the change itself.
// The change returns its outcome and must not end the transaction, because the status decides
// between COMMIT and ROLLBACK here.
template <typename Change>
Reply SchoolService::changeClasses(const Caller& caller, Change&& change) {
    return withDatabase(knownTeacher(caller.token), [&](PgConnection& database) {
        if (!sessionOf(database, caller, true)) return noTeacherSession();
        database.query("BEGIN");
        // One change of the classes at a time; the teacher's tables are read meanwhile.
        database.query("LOCK TABLE trigtest.classes IN EXCLUSIVE MODE");
        // Runs under the lock, so the classes it reads cannot be altered by another change before
        // it writes.
        const p::ClassChangeAnswer outcome = change(database);
        database.query(outcome.status == "changed" ? "COMMIT" : "ROLLBACK");
        return answer(p::encode(outcome));
    });
}

// Puts students into a class, or takes them out of theirs when the trimmed name is empty. A single
// unknown login refuses the whole change.
Reply SchoolService::assignClass(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::ClassAssignment>(body);
    if (!request) return malformed();
    if (std::optional<Reply> refused = outOfBounds(request->logins)) return *refused;
    const std::string name = trimmedClassName(request->name);
    return changeClasses(caller, [&](PgConnection& database) {
        // An empty name is a request here and not a mistake, so it skips the check of names.
        if (!name.empty()) {
            if (const std::optional<std::string> problem = classNameProblem(name))
                return classesRefused(*problem);
        }
        if (std::vector<std::string> unknown = unknownOf(database, request->logins); !unknown.empty())
            return unknownLogins(std::move(unknown));
        if (name.empty()) {
            // Students who are in no class match nothing, and the answer is still "changed".
            database.query(
                "DELETE FROM trigtest.classes c USING trigtest.accounts a "
                "WHERE a.id = c.account_id AND a.login = ANY($1::text[])",
                {textArray(request->logins)});
        } else {
            // One row for each account, so a student moves to the new class instead of being in
            // two. ANY picks each account once even if its login is repeated, so the upsert does
            // not meet the same row twice, which PostgreSQL would refuse.
            database.query(
                "INSERT INTO trigtest.classes (account_id, name) "
                "SELECT id, $2 FROM trigtest.accounts WHERE login = ANY($1::text[]) "
                "ON CONFLICT (account_id) DO UPDATE SET name = excluded.name",
                {textArray(request->logins), name});
        }
        return classesChanged();
    });
}

// A class exists only as the name on its students' rows, so renaming means rewriting those rows.
// If the new name is already in use, the two classes become one.
Reply SchoolService::renameClass(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::ClassRename>(body);
    if (!request) return malformed();
    const std::string from = trimmedClassName(request->from);
    const std::string to = trimmedClassName(request->to);
    return changeClasses(caller, [&](PgConnection& database) {
        // The new name is judged first, so when both names are bad the teacher reads about the new
        // one.
        if (const std::optional<std::string> problem = classNameProblem(to)) return classesRefused(*problem);
        // No class is kept under a name no class may have, nor under one with a NUL, which the
        // database would cut short.
        if (classNameProblem(from)) return noSuchClass(from);
        // RETURNING gives a row for each student changed; none means that no class has the old
        // name.
        if (database
                .query("UPDATE trigtest.classes SET name = $2 WHERE name = $1 RETURNING account_id",
                       {from, to})
                .rows() == 0)
            return noSuchClass(from);
        return classesChanged();
    });
}

// Takes all the students out of the class; their accounts and results are not touched. With its
// last row the class itself is gone.
Reply SchoolService::removeClass(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::ClassRemoval>(body);
    if (!request) return malformed();
    const std::string name = trimmedClassName(request->name);
    return changeClasses(caller, [&](PgConnection& database) {
        if (classNameProblem(name)) return noSuchClass(name);
        if (database.query("DELETE FROM trigtest.classes WHERE name = $1 RETURNING account_id", {name})
                .rows() == 0)
            return noSuchClass(name);
        return classesChanged();
    });
}

// Sets the classes of many students at once, each with his own. Students not named in the rows
// keep theirs, and any bad row refuses the whole import.
Reply SchoolService::importClasses(const Caller& caller, std::string_view body) {
    const auto request = p::decode<p::ClassImport>(body);
    if (!request) return malformed();
    std::vector<std::string> logins;
    logins.reserve(request->rows.size());
    // The logins keep the order and the repeats of the request; the limit on their number
    // therefore counts rows, and unknownOf can report them in the teacher's order.
    for (const p::ClassRow& row : request->rows) logins.push_back(row.login);
    if (std::optional<Reply> refused = outOfBounds(logins)) return *refused;
    return changeClasses(caller, [&](PgConnection& database) {
        std::map<std::string, std::string> wanted;
        for (const p::ClassRow& row : request->rows) {
            const std::string name = trimmedClassName(row.name);
            if (const std::optional<std::string> problem = classNameProblem(name))
                return classesRefused(classRefusal::badName(row.login, *problem));
            // emplace leaves the first name in place and says whether the login was new. The same
            // login twice with 7A passes; first 7A and then 7B is refused, as neither could be
            // preferred. Names are compared after trimming.
            const auto [at, added] = wanted.emplace(row.login, name);
            if (!added && at->second != name) {
                return classesRefused(classRefusal::twoClasses(row.login, at->second, name));
            }
        }
        if (std::vector<std::string> unknown = unknownOf(database, logins); !unknown.empty())
            return unknownLogins(std::move(unknown));
        std::vector<std::string> wantedLogins, wantedNames;
        // Two lists in step: unnest pairs the first login with the first name, and so on. The map
        // gives each login once, so the upsert below never meets an account twice.
        for (const auto& [login, name] : wanted) {
            wantedLogins.push_back(login);
            wantedNames.push_back(name);
        }
        database.query(
            "INSERT INTO trigtest.classes (account_id, name) "
            "SELECT a.id, w.name FROM unnest($1::text[], $2::text[]) AS w(login, name) "
            "JOIN trigtest.accounts a ON a.login = w.login "
            "ON CONFLICT (account_id) DO UPDATE SET name = excluded.name",
            {textArray(wantedLogins), textArray(wantedNames)});
        // An import without rows comes here too: its arrays are empty, nothing is written, and the
        // answer is "changed".
        return classesChanged();
    });
}

}  // namespace trigtest::service
