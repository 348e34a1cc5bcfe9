/*
 * Runs the teacher's side of the school service: it logs the teacher in, fetches the students and
 * results and turns them into the snapshot that reports are made from, and sends changes of
 * passwords and classes. Calls that need a session first run open() when m_token is empty, then go
 * through withSession, which opens an ended session again once and repeats the call. Failures of
 * the service come back as Russian text in the returned struct, and SessionLost carries a failed
 * new login out of the retry. The time conversions are free functions, and the folder import
 * writes its times with utcText.
 */
#include "remote/ServiceResultsStore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "common/quizShape.h"
#include "quiz/VariantBank.h"
#include "remote/remotePlatform.h"
#include "remote/waitText.h"
#include "store/attemptLog.h"
#include "store/classList.h"

namespace trigtest {
namespace {

namespace p = protocol;

constexpr const char* passwordWanted =
    "Для входа на сервер школы нужен пароль учителя: введите его (или задайте переменной окружения "
    "TRIGTEST_TEACHER_PASSWORD).";
constexpr const char* passwordRefused =
    "Сервер школы не принял пароль учителя. Проверьте раскладку клавиатуры и Caps Lock и введите пароль ещё раз.";
// Used when the refused password was not typed: the keyboard hints of the text above would not
// help there.
constexpr const char* environmentPasswordRefused =
    "Сервер школы не принял пароль учителя из переменной окружения TRIGTEST_TEACHER_PASSWORD.";
constexpr const char* classesCall = "классы учеников";
constexpr const char* sessionOver = "Вход учителя на сервер школы закончился: введите пароль учителя ещё раз.";

// The teacher's tables of a school's years come in one answer: each step may wait longer than
// a seat's call, and the whole answer takes what it takes over a slow network.
constexpr CallLimits resultsLimits{60, 600};
// A class list of a whole school goes in one call.
constexpr CallLimits classesLimits{30, 120};
// Serves as both limits of the destructor's log-out call, so a service that does not answer cannot
// hold up the closing of the program for long.
constexpr int closingWaitSeconds = 2;

// A session the service had ended, and the new login that did not succeed.
struct SessionLost {
    // Not derived from std::exception, so the handlers for ServiceError let it pass and each
    // caller of withSession catches it by its own type.
    TeacherLogin login;
};

// The questions answered right, from the service's list of those answered wrong ("3,6,").
// Each question's number is one digit.
std::optional<std::array<bool, boxedQuestionCount>> rightFrom(const std::string& errors) {
    // The digits allowed run from the first boxed question to the last question, so a digit minus
    // `first` is an index into `right`.
    constexpr char first = static_cast<char>('0' + firstBoxedQuestion);
    constexpr char last = static_cast<char>('0' + questionCount);
    std::array<bool, boxedQuestionCount> right;
    // Everything counts as right until the list names it; an empty list therefore means that no
    // boxed question was answered wrong.
    right.fill(true);
    std::size_t at = 0;
    while (at < errors.size()) {
        const std::size_t comma = errors.find(',', at);
        // Each entry must be one digit followed by a comma, the last one too. In "3,6," the commas
        // are found at 1 and 3, for entries at 0 and 2; "3,6" fails because find returns npos for
        // the second entry, and "12," fails because its comma is one place too far.
        if (comma != at + 1 || errors[at] < first || errors[at] > last) return std::nullopt;
        right[static_cast<std::size_t>(errors[at] - first)] = false;
        at = comma + 1;
    }
    return right;
}

// Builds the record a folder's attempt log would give for this result. One field out of range or
// unreadable rejects the whole record, so the snapshot never shows half-checked details. `number`
// is the result's place in the snapshot, counted from 1.
std::optional<AttemptRecord> detailsOf(const p::Result& result, std::size_t number) {
    if (!isVariantNumber(result.variant) || result.score < lowestScore || result.score > highestScore)
        return std::nullopt;
    const std::optional<long long> finished = utcSecondsOf(result.finishedAt);
    const std::optional<std::array<bool, boxedQuestionCount>> right = rightFrom(result.errors);
    const std::optional<std::array<bool, boxCount>> boxes = p::boxesFrom(result.boxes);
    if (!finished || !right || !boxes) return std::nullopt;
    AttemptRecord record;
    record.result = number;
    record.login = result.login;
    // The service records a moment in UTC; attemptTimeAt turns it into this computer's time.
    record.time = attemptTimeAt(*finished);
    record.computer = result.host;
    record.variant = result.variant;
    record.boxes = *boxes;
    record.right = *right;
    record.score = result.score;
    record.grade = result.grade;
    return record;
}

// localMinutes() of 1970-01-01 00:00 at offset 0. Subtracting it makes the result independent of
// the day localMinutes() counts from; the static keeps it from being worked out again for each
// row.
long long epochMinutes() {
    static const long long epoch = AttemptTime{1970, 1, 1, 0, 0, 0, 0}.localMinutes();
    return epoch;
}

// Wording for a failed login. Everything except a refusal by the service gets the "could not
// connect" opening, a malformed answer included.
std::string failureText(const std::exception& error) {
    if (const auto* service = dynamic_cast<const ServiceError*>(&error)) {
        // The service's own refusals (too many, busy) say themselves what to do.
        if (service->kind() == ServiceError::Kind::Refusal) return service->what();
    }
    return std::string("Не удалось подключиться к серверу школы. ") + error.what();
}

}  // namespace

std::optional<std::string> teacherPasswordFromEnvironment() {
    std::optional<std::string> password = remote::environmentText(teacherPasswordVariable);
    // A variable set to nothing counts as not set, so open() asks for a password instead of
    // sending an empty one.
    if (password && password->empty()) return std::nullopt;
    return password;
}

// Turns the text into minutes since 1970 through AttemptTime and adds the seconds last.
// "1970-01-02T00:01:05Z" is 1441 minutes, so 1441 * 60 + 5 = 86465.
std::optional<long long> utcSecondsOf(std::string_view iso) {
    // The digit arithmetic below reads fixed positions without looking at them, so the form of the
    // text has to be settled first.
    if (!p::isUtcTimeText(iso)) return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (iso[i] - '0');
        return value;
    };
    const AttemptTime utc{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), 0, 0};
    const int second = number(17, 2);
    // The form alone would let a month 13 or an hour 24 through. Second 60 is turned away as well,
    // so a leap second has no value here.
    if (utc.month < 1 || utc.month > 12 || utc.day < 1 || utc.day > 31 || utc.hour > 23 || utc.minute > 59 ||
        second > 59)
        return std::nullopt;
    return (utc.localMinutes() - epochMinutes()) * 60 + second;
}

std::string utcText(long long utcSeconds) {
    // Days since 1970 to the civil date (the proleptic Gregorian calendar).
    long long days = utcSeconds / 86400;
    long long rest = utcSeconds % 86400;
    // Division in C++ rounds toward zero, so moments before 1970 need a borrowed day: -1 gives
    // days 0 and rest -1, which become day -1 and 86399, that is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 0000-03-01 instead of 1970-01-01. With years starting in March the leap day
    // is the last day of its year, and the month arithmetic below needs no special case for it.
    const long long z = days + 719468;
    // An era is 400 years, always 146097 days. The adjustment for a negative z makes the division
    // round down, which keeps dayOfEra between 0 and 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    // Takes out the leap days so that each year has 365. For 1970-01-01 dayOfEra is 135080, which
    // gives (135080 - 92 + 3 - 0) / 365 = 369.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are numbered from March as 0; 153 is the number of days in five months in a row from
    // March. For 1970-01-01 dayOfYear is 306, so shifted is 10, the day 1 and the month 1.
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February belong to the March-based year before, hence the added 1: 369 + 4 * 400
    // + 1 = 1970.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day, rest / 3600,
                  rest / 60 % 60, rest % 60);
    return text;
}

// Keeps the service's order of results, since a result's number is its place in the list. A row
// that cannot be read in full is kept without details or left out, and counted, so one bad row
// does not cost the teacher the whole report.
ReportSnapshot snapshotOf(const p::ResultsAnswer& tables) {
    ReportSnapshot snapshot;
    snapshot.accounts.reserve(tables.students.size());
    for (const p::Student& student : tables.students)
        snapshot.accounts.push_back({student.login, {}, student.surname, student.firstName});
    snapshot.reserve(tables.results.size());
    for (const p::Result& result : tables.results) {
        // The number is taken before add() puts the result in, so the first one gets 1.
        const std::optional<AttemptRecord> details = detailsOf(result, snapshot.size() + 1);
        snapshot.add(result.login, result.grade, details ? ResultDetails::of(*details) : ResultDetails{});
        // A result the service has details for, in a form this copy does not know.
        if (!details && result.variant != 0) ++snapshot.detailsLeftOut;
    }
    for (const p::Unfinished& begun : tables.unfinished) {
        // Its local time as the finished ones have theirs.
        const std::optional<long long> started = utcSecondsOf(begun.startedAt);
        // An unfinished attempt has no grade to show, so without a readable start and variant
        // nothing of it is left to add.
        if (!started || !isVariantNumber(begun.variant)) {
            ++snapshot.detailsLeftOut;
            continue;
        }
        snapshot.addUnfinished(
            begun.login,
            ResultDetails::started(attemptTimeAt(*started), static_cast<std::uint32_t>(begun.variant)));
    }
    for (const auto& [login, name] : tables.classes) {
        // A name that differs from its trimmed form is refused instead of corrected, so that the
        // name shown is exactly the one the service knows.
        if (login.empty() || classNameProblem(name) || trimmedClassName(name) != name) {
            // Counts 2 because a folder keeps a student's class as a pair of lines.
            snapshot.classes.leftOut += 2;
            continue;
        }
        snapshot.classes.classOf.emplace(login, name);
    }
    return snapshot;
}

ServiceResultsStore::ServiceResultsStore(std::unique_ptr<ServiceClient> client,
                                         TeacherPasswordSource environmentPassword)
    : m_client(std::move(client)), m_environmentPassword(std::move(environmentPassword)) {}

// Destructors must not throw, so a failed log-out is swallowed.
ServiceResultsStore::~ServiceResultsStore() {
    if (m_token.empty()) return;
    try {
        m_client->post(p::teacherLogOutPath, p::emptyRequest(), m_token,
                       CallLimits{closingWaitSeconds, closingWaitSeconds});
    } catch (const std::exception&) {
        // Left to expire on the service.
    }
}

// Makes one login attempt and leaves m_token alone unless it succeeds. `typed` only chooses the
// text of a refusal. A wrong password sets passwordNeeded; being slowed down or failing to connect
// does not, because another password would not help then.
TeacherLogin ServiceResultsStore::logIn(const std::string& password, bool typed) {
    std::string body = p::encode(p::TeacherLogIn{password});
    try {
        const auto answer = m_client->call<p::LogInAnswer>(p::teacherLogInPath, body, {}, "вход учителя");
        // The body holds the password in the clear; it is overwritten here and in the handler
        // below, so both ways out of the call wipe it.
        std::fill(body.begin(), body.end(), '\0');
        if (answer.status == "ok" && !answer.token.empty()) {
            m_token = answer.token;
            return {true, false, {}};
        }
        if (answer.status == "wrong")
            return {false, true, typed ? passwordRefused : environmentPasswordRefused};
        if (answer.status == "slowed")
            return {false, false,
                    "Слишком много неверных паролей учителя подряд. Сервер школы примет следующую попытку входа через " +
                        waitText(answer.wait) + "."};
        // Caught by the handler just below, so an unknown status, or "ok" without a token, also
        // ends as a returned error.
        throw m_client->malformed("вход учителя");
    } catch (const std::exception& error) {
        std::fill(body.begin(), body.end(), '\0');
        return {false, false, failureText(error)};
    }
}

TeacherLogin ServiceResultsStore::open(const std::optional<std::string>& password) {
    // Without a new password a present token is taken as good and the service is not asked;
    // withSession finds out if it has ended.
    if (!password && !m_token.empty()) return {true, false, {}};
    if (!m_token.empty()) {
        // Another password typed: the earlier session goes.
        try {
            // exchange empties m_token before the request goes out, so the old token is gone even
            // if the post throws or the new login fails.
            m_client->post(p::teacherLogOutPath, p::emptyRequest(), std::exchange(m_token, {}));
        } catch (const std::exception&) {
        }
    }
    if (password) return logIn(*password, true);
    std::optional<std::string> fromEnvironment = m_environmentPassword ? m_environmentPassword() : std::nullopt;
    // Also reached when the store was built with an empty password source.
    if (!fromEnvironment) return {false, true, passwordWanted};
    TeacherLogin login = logIn(*fromEnvironment, false);
    std::fill(fromEnvironment->begin(), fromEnvironment->end(), '\0');
    return login;
}

// Runs `call` and, if the service says the session is over, logs in again and runs it once more.
// `call` must read m_token when it runs, not hold a copy, or the second try would send the old
// token. Other ServiceErrors, and any from the second try, go on to the caller.
template <typename Call>
auto ServiceResultsStore::withSession(Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const ServiceError& error) {
        if (!error.sessionEnded()) throw;
        // open() returns at once while a token is present, so the ended one must go first.
        m_token.clear();
    }
    const TeacherLogin opened = open();
    // If a password is needed, the teacher is told that the session ended; other failures, such as
    // being slowed down, keep their own text.
    if (!opened.ok) throw SessionLost{opened.passwordNeeded ? TeacherLogin{false, true, sessionOver} : opened};
    return call();
}

ResultsRead ServiceResultsStore::readResults() {
    ResultsRead read;
    if (m_token.empty()) {
        const TeacherLogin opened = open();
        if (!opened.ok) {
            read.passwordNeeded = opened.passwordNeeded;
            read.error = opened.error;
            return read;
        }
    }
    try {
        const p::ResultsAnswer tables = withSession([&] {
            return m_client->call<p::ResultsAnswer>(p::resultsPath, p::emptyRequest(), m_token, "результаты",
                                                    resultsLimits);
        });
        // Reached only with a complete answer; on a failure the snapshot stays as it was
        // constructed.
        read.snapshot = snapshotOf(tables);
    } catch (const SessionLost& lost) {
        read.passwordNeeded = lost.login.passwordNeeded;
        read.error = lost.login.error;
    } catch (const ServiceError& error) {
        read.error = error.kind() == ServiceError::Kind::Refusal
                         ? std::string(error.what())
                         : std::string("Не удалось прочитать результаты с сервера школы. ") + error.what();
    }
    return read;
}

SaveResult ServiceResultsStore::saveOutside(const std::filesystem::path& target, std::string_view bytes,
                                            const SaveHook& hook) {
    return saveRegularFile(target, bytes, hook);
}

StudentPasswordChange ServiceResultsStore::setStudentPassword(const std::string& login, const std::string& password) {
    if (m_token.empty()) {
        const TeacherLogin opened = open();
        if (!opened.ok) return {false, opened.error};
    }
    // Made once outside the lambda, since withSession may send it twice; it holds the new password
    // and is wiped on the normal path and in both handlers.
    std::string body = p::encode(p::StudentPassword{login, password});
    try {
        const auto answer = withSession([&] {
            return m_client->call<p::StudentPasswordAnswer>(p::studentPasswordPath, body, m_token,
                                                            "смена пароля ученика");
        });
        std::fill(body.begin(), body.end(), '\0');
        if (answer.status == "changed")
            return {true, "Пароль ученика «" + login + "» изменён: ученик входит с новым паролем."};
        if (answer.status == "unknown") return {false, "Ученика с логином «" + login + "» на сервере школы нет."};
        if (answer.status == "empty") return {false, "Новый пароль не может быть пустым."};
        return {false, std::string("Не удалось сменить пароль ученика. ") +
                           m_client->malformed("смена пароля ученика").what()};
    } catch (const SessionLost& lost) {
        std::fill(body.begin(), body.end(), '\0');
        return {false, lost.login.error};
    } catch (const ServiceError& error) {
        std::fill(body.begin(), body.end(), '\0');
        return {false, std::string("Не удалось сменить пароль ученика. ") + error.what()};
    }
}

SessionsRead ServiceResultsStore::sessions() {
    SessionsRead read;
    if (m_token.empty()) {
        const TeacherLogin opened = open();
        if (!opened.ok) {
            read.error = opened.error;
            read.passwordNeeded = opened.passwordNeeded;
            return read;
        }
    }
    try {
        read.sessions = withSession([&] {
                            return m_client->call<p::SessionsAnswer>(p::sessionsPath, p::emptyRequest(), m_token,
                                                                     "открытые сеансы");
                        }).sessions;
        // Set only after the list has arrived, so an empty list with ok means that no sessions are
        // open.
        read.ok = true;
    } catch (const SessionLost& lost) {
        read.error = lost.login.error;
        read.passwordNeeded = lost.login.passwordNeeded;
    } catch (const ServiceError& error) {
        read.error = std::string("Не удалось прочитать открытые сеансы с сервера школы. ") + error.what();
    }
    return read;
}

// Shared path of the four class changes, which differ only in address and body.
ClassChange ServiceResultsStore::changeClasses(const char* path, const std::string& body) {
    if (m_token.empty()) {
        const TeacherLogin opened = open();
        if (!opened.ok) return {false, opened.error, {}};
    }
    try {
        const auto answer = withSession([&] {
            return m_client->call<p::ClassChangeAnswer>(path, body, m_token, classesCall, classesLimits);
        });
        if (answer.status == "changed") return {true, {}, {}};
        // A refusal must bring its reason; one without text falls through and is reported as a
        // malformed answer.
        if (answer.status == "refused" && !answer.error.empty()) return {false, answer.error, answer.unknown};
        return {false, std::string("Классы не изменены. ") + m_client->malformed(classesCall).what(), {}};
    } catch (const SessionLost& lost) {
        return {false, lost.login.error, {}};
    } catch (const ServiceError& error) {
        // The service's own refusals (too many at once, busy) say themselves what to do.
        if (error.kind() == ServiceError::Kind::Refusal) return {false, error.what(), {}};
        return {false, std::string("Классы не изменены. ") + error.what(), {}};
    }
}

ClassChange ServiceResultsStore::assignClass(const std::vector<std::string>& logins,
                                             const std::string& name) {
    return changeClasses(p::classAssignPath, p::encode(p::ClassAssignment{logins, name}));
}

ClassChange ServiceResultsStore::renameClass(const std::string& from, const std::string& to) {
    return changeClasses(p::classRenamePath, p::encode(p::ClassRename{from, to}));
}

ClassChange ServiceResultsStore::removeClass(const std::string& name) {
    return changeClasses(p::classRemovePath, p::encode(p::ClassRemoval{name}));
}

ClassChange ServiceResultsStore::importClasses(const std::vector<std::pair<std::string, std::string>>& rows) {
    p::ClassImport import;
    import.rows.reserve(rows.size());
    for (const auto& [login, name] : rows) import.rows.push_back({login, name});
    return changeClasses(p::classImportPath, p::encode(import));
}

}  // namespace trigtest
