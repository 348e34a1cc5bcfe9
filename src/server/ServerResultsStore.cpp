/*
 * Reads the school's accounts and results over the teacher's connection, turns them into a report
 * snapshot, and changes student passwords. Rows pass through snapshotOf, which checks the server's
 * text fields by way of detailsOf and keeps the grade of a result whose details do not fit. The
 * connection in m_server is opened on demand, shared by reading and password changes, and dropped
 * after a failed call so that the next one connects afresh.
 */
#include "server/ServerResultsStore.h"

#include <array>
#include <utility>

#include "server/ServerError.h"
#include "store/attemptLog.h"

namespace trigtest {
namespace {

// For a refusal when the caller passed no password; passwordRefused answers one that was passed.
// open() chooses between them.
constexpr const char* passwordWanted =
    "Для входа на сервер школы нужен пароль учителя: укажите его в файле паролей libpq (pgpass) или в "
    "переменной окружения PGPASSWORD.";
constexpr const char* passwordRefused =
    "Сервер школы не принял пароль учителя. Проверьте раскладку клавиатуры и Caps Lock и введите пароль ещё раз.";

bool isPasswordRefusal(const ServerError& error) { return error.sqlState() == passwordRefusedState; }

// The state that serverFailureNotice takes for an unknown session means here that the account
// lacks the teacher role, so it gets advice of its own.
std::string readFailure(const ServerError& error) {
    if (error.sqlState() == "42501") {
        return "Сервер школы не показывает результаты этой учётной записи: для результатов нужна роль учителя "
               "(trigtest_teacher) в адресе сервера.";
    }
    return std::string("Не удалось прочитать результаты с сервера школы. ") + error.what();
}

// The questions answered right, from the server's list of those answered wrong ("3,6,").
std::optional<std::array<bool, 7>> rightFrom(const std::string& errors) {
    std::array<bool, 7> right;
    right.fill(true);
    // An empty list skips the loop and leaves all seven questions right.
    std::size_t at = 0;
    while (at < errors.size()) {
        const std::size_t comma = errors.find(',', at);
        // Takes one digit from 2 to 8 followed by a comma, each time. "3,6," clears indexes 1 and
        // 4; "3" without its comma or "10," is refused as a whole.
        if (comma != at + 1 || errors[at] < '2' || errors[at] > '8') return std::nullopt;
        right[static_cast<std::size_t>(errors[at] - '2')] = false;
        at = comma + 1;
    }
    return right;
}

// Checks a result's details and gives nothing if any part is out of form, so a record is never
// half filled. `number` is the result's place in the snapshot.
std::optional<AttemptRecord> detailsOf(const ServerResult& result, std::size_t number) {
    if (result.variant < 1 || result.variant > 5 || result.boxes.size() != 21 || result.score < 1 ||
        result.score > 8)
        return std::nullopt;
    const std::optional<long long> finished = utcSecondsOf(result.finishedAt);
    const std::optional<std::array<bool, 7>> right = rightFrom(result.errors);
    if (!finished || !right) return std::nullopt;
    AttemptRecord record;
    record.result = number;
    record.login = result.login;
    record.time = attemptTimeAt(*finished);
    record.computer = result.host;
    record.variant = result.variant;
    for (std::size_t i = 0; i < 21; ++i) {
        if (result.boxes[i] != '0' && result.boxes[i] != '1') return std::nullopt;
        record.boxes[i] = result.boxes[i] == '1';
    }
    record.right = *right;
    record.score = result.score;
    record.grade = result.grade;
    return record;
}

}  // namespace

// Accepts just the 20-character form below, in UTC; fractions of a second or another offset give
// no value.
std::optional<long long> utcSecondsOf(std::string_view iso) {
    constexpr std::string_view form = "9999-99-99T99:99:99Z";
    if (iso.size() != form.size()) return std::nullopt;
    for (std::size_t i = 0; i < form.size(); ++i) {
        // A 9 in the form stands for any digit; other characters must match exactly. This lets
        // `number` below convert without checking again.
        if (form[i] == '9' ? (iso[i] < '0' || iso[i] > '9') : iso[i] != form[i]) return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (iso[i] - '0');
        return value;
    };
    const AttemptTime utc{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), 0, 0};
    const int second = number(17, 2);
    if (utc.month < 1 || utc.month > 12 || utc.day < 1 || utc.day > 31 || utc.hour > 23 || utc.minute > 59 ||
        second > 59)
        return std::nullopt;
    // Subtracting the same count for the start of 1970 leaves minutes since then:
    // "1970-01-01T00:01:05Z" gives 1 * 60 + 5 = 65. The value is worked out once and kept.
    static const long long epoch = AttemptTime{1970, 1, 1, 0, 0, 0, 0}.localMinutes();
    return (utc.localMinutes() - epoch) * 60 + second;
}

// Adds every result, with or without details, so grades are complete even when a variant or a time
// cannot be read. Only results with a variant other than 0 count as left out; 0 means the server
// has no details for them.
ReportSnapshot snapshotOf(const ServerTables& tables) {
    ReportSnapshot snapshot;
    snapshot.accounts.reserve(tables.students.size());
    for (const ServerStudent& student : tables.students)
        snapshot.accounts.push_back({student.login, {}, student.surname, student.firstName});
    snapshot.reserve(tables.results.size());
    for (const ServerResult& result : tables.results) {
        // The number is taken before the add, so it is the place this result is about to get.
        const std::optional<AttemptRecord> details = detailsOf(result, snapshot.size() + 1);
        snapshot.add(result.login, result.grade, details ? ResultDetails::of(*details) : ResultDetails{});
        // A result the server has details for, in a form this copy does not know.
        if (!details && result.variant != 0) ++snapshot.detailsLeftOut;
    }
    return snapshot;
}

ServerResultsStore::ServerResultsStore(std::string uri, int connectTimeoutSeconds)
    : m_uri(std::move(uri)), m_connectTimeoutSeconds(connectTimeoutSeconds) {}

ServerResultsStore::~ServerResultsStore() = default;

// Connects without a password if there is no connection yet. When passwordNeeded comes back set,
// the caller can pass a password to open() and read again.
ResultsRead ServerResultsStore::readResults() {
    ResultsRead read;
    if (!m_server) {
        const TeacherLogin opened = open();
        if (!opened.ok) {
            read.passwordNeeded = opened.passwordNeeded;
            read.error = opened.error;
            return read;
        }
    }
    try {
        read.snapshot = snapshotOf(m_server->tables());
    } catch (const ServerError& error) {
        // The next read connects again: a lost connection, or one the server has given up.
        m_server.reset();
        read.error = readFailure(error);
    } catch (const std::exception&) {
        m_server.reset();
        read.error = "Сервер школы ответил не так, как ожидалось (результаты): возможно, его не обновили командой "
                     "--setup-server.";
    }
    return read;
}

// With no password an existing connection is kept; a given password always makes a new one. The
// old connection goes first, so a failed attempt leaves none. The results hold, in order: ok,
// passwordNeeded, error.
TeacherLogin ServerResultsStore::open(const std::optional<std::string>& password) {
    if (m_server && !password) return {true, false, {}};
    m_server.reset();
    try {
        m_server = std::make_unique<TeacherServer>(m_uri, m_connectTimeoutSeconds, password);
        return {true, false, {}};
    } catch (const ServerError& error) {
        if (isPasswordRefusal(error)) {
            return {false, true, password ? std::string(passwordRefused) : std::string(passwordWanted) + " " + error.what()};
        }
        return {false, false, std::string("Не удалось подключиться к серверу школы. ") + error.what()};
    }
}

SaveResult ServerResultsStore::saveOutside(const std::filesystem::path& target, std::string_view bytes,
                                           const SaveHook& hook) {
    return saveRegularFile(target, bytes, hook);
}

// Shares the connection with readResults and opens it if needed. The result pairs success with the
// sentence to show.
StudentPasswordChange ServerResultsStore::setStudentPassword(const std::string& login, const std::string& password) {
    try {
        if (!m_server) m_server = std::make_unique<TeacherServer>(m_uri, m_connectTimeoutSeconds);
        switch (m_server->setStudentPassword(login, password)) {
            case PasswordChange::Changed:
                return {true, "Пароль ученика «" + login + "» изменён: ученик входит с новым паролем."};
            case PasswordChange::UnknownLogin:
                return {false, "Ученика с логином «" + login + "» на сервере школы нет."};
            case PasswordChange::PasswordEmpty:
                // Leaves the switch for the empty-password answer below it.
                break;
        }
        return {false, "Новый пароль не может быть пустым."};
    } catch (const ServerError& error) {
        m_server.reset();
        return {false, std::string("Не удалось сменить пароль ученика. ") + error.what()};
    }
}

}  // namespace trigtest
