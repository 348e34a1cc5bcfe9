/*
 * Carries a seat's registration, login, tests and grades to the school server and turns the
 * answers into the outcomes its callers show. Calls that need a session check it locally first,
 * then go through server(), which connects on demand. An exception from a call ends as a notice,
 * after forgetLostConnection has dropped a dead connection. The session is m_token together with
 * m_student: logIn sets both, logOut clears both, and starting, finishing and listing grades send
 * the token to the server.
 */
#include "server/ServerLabStore.h"

#include <utility>

#include "server/ServerError.h"
#include "store/platform/fileSystem.h"

namespace trigtest {
namespace {

// A student sees the folder store's words whichever store the lab uses: the notices both give
// come from accounts/ and quiz/, and these differ only where a folder would name its fam.erm.
constexpr std::size_t loginField = 2;
const std::string registrationTitle = "Ошибка регистрации";
const std::string finishFailedTitle = "Оценка не выставлена";
const std::string historyTitle = "История  оценок";
const std::string serverTitle = "Ошибка связи с сервером школы";

// Used for an empty token both when a test is started and when it is finished, so the wording has
// to suit either moment.
Notice finishWithoutStudentNotice() {
    return {"Оценка не выставлена: не найден ученик, вошедший в программу. "
            "Войдите в программу ещё раз и снова нажмите кнопку «Закончить  тест».",
            finishFailedTitle};
}

// Names both logins: the token in hand belongs to `current`, so the attempt can be finished from
// here only after `student` logs in again.
Notice finishForOtherStudentNotice(const std::string& student, const std::string& current) {
    return {"Оценка не выставлена: тест начат учеником «" + student + "», а с тех пор в программу вошёл «" +
                current + "». Войдите в программу ещё раз под логином «" + student +
                "» и снова нажмите кнопку «Закончить  тест».",
            finishFailedTitle};
}

Notice historyWithoutStudentNotice() {
    return {"Оценки не показаны: не найден ученик, вошедший в программу. "
            "Войдите в программу ещё раз и снова нажмите кнопку «Посмотреть историю оценок».",
            historyTitle};
}

Notice historyForOtherStudentNotice(const std::string& student, const std::string& current) {
    return {"Оценки не показаны: вы вошли в программу под логином «" + student +
                "», а с тех пор в программу вошёл «" + current +
                "». Войдите в программу ещё раз и снова нажмите кнопку «Посмотреть историю оценок».",
            historyTitle};
}

Notice slowedNotice(const std::string& login, int seconds) {
    return {"Слишком много неверных паролей подряд для логина «" + login +
                "». Сервер школы примет следующую попытку входа через " + waitText(seconds) + ".",
            "Вход не выполнен"};
}

// An empty callback counts as somebody still waiting, so callers without a window to watch can
// pass none.
bool wanted(const StillWanted& stillWanted) { return !stillWanted || stillWanted(); }

// 1 секунду, 2 секунды, 5 секунд, 21 секунду.
std::string counted(int n, const char* one, const char* few, const char* many) {
    // The last two digits are looked at first because 11 to 14 take the "many" form whatever their
    // last digit: 12 ends in 2 but gives "12 секунд", while 22 gives "22 секунды".
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char* word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) word = one;
        if (last >= 2 && last <= 4) word = few;
    }
    return std::to_string(n) + " " + word;
}

}  // namespace

// Joins whole minutes and the remaining seconds, leaving out a part that is zero: 90 gives "1
// минуту 30 секунд", 120 gives "2 минуты", 45 gives "45 секунд".
std::string waitText(int seconds) {
    // Zero or a negative wait becomes one second; otherwise both parts could be left out and the
    // sentence around the text would end in nothing.
    if (seconds < 1) seconds = 1;
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    std::string text;
    if (minutes > 0) text = counted(minutes, "минуту", "минуты", "минут");
    if (rest > 0) {
        if (!text.empty()) text += " ";
        text += counted(rest, "секунду", "секунды", "секунд");
    }
    return text;
}

// A ServerError brings text that is shown as it stands, apart from the one state handled below;
// any other exception gets a general sentence around its what().
Notice serverFailureNotice(const std::exception& error) {
    if (const auto* server = dynamic_cast<const ServerError*>(&error)) {
        // A session the server no longer knows (the administrator ended it, the server was
        // set up afresh): only a new login helps.
        if (server->sqlState() == "42501")
            return {"Сервер школы не узнал ваш вход в программу. Войдите в программу ещё раз.", serverTitle};
        return {server->what(), serverTitle};
    }
    return {"Не удалось выполнить действие: " + std::string(error.what()) + ". Попробуйте ещё раз.", serverTitle};
}

ServerLabStore::ServerLabStore(std::string uri, std::string host, int connectTimeoutSeconds)
    : m_uri(std::move(uri)), m_host(std::move(host)), m_connectTimeout(connectTimeoutSeconds) {}

// Drops a connection found closed before it is used, then opens a new one if none is left. A
// failed connect throws and leaves m_server empty, so the next call tries again. The reference
// points into m_server and ends with the next reset, so use it at once and do not keep it.
ServerStore& ServerLabStore::server() {
    if (m_server && !m_server->connection().stillOpen()) m_server.reset();
    // A seat's calls are short: a call the server takes longer over than a connection may
    // is a slow server, and is told so as soon.
    if (!m_server) m_server.emplace(m_uri, m_connectTimeout, m_connectTimeout);
    return *m_server;
}

// Called from the catch blocks. A connection that is still open survives the error, so a plain
// refusal by the server costs no reconnect. The session fields stay as they are, and the same
// token goes out over the next connection.
void ServerLabStore::forgetLostConnection() {
    if (m_server && !m_server->connection().stillOpen()) m_server.reset();
}

// Builds on the outcome of the earlier form check, so its marks remain except where the server's
// answer changes the login's mark. If nobody waits any more, that outcome is returned unchanged
// and nothing is sent.
RegistrationOutcome ServerLabStore::registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                                    const StillWanted& stillWanted) {
    RegistrationOutcome outcome = checked;
    if (!wanted(stillWanted)) return outcome;
    try {
        bool first = false;
        switch (server().registerStudent(form.surname, form.firstName, form.login, form.password, &first)) {
            case ServerRegistration::Registered:
                // As on a folder: the login is marked once there was another one to compare with.
                if (!first) outcome.marks[loginField] = FieldMark::Ok;
                outcome.notice = registeredNotice();
                outcome.endProgram = true;
                break;
            case ServerRegistration::LoginTaken:
                outcome.marks[loginField] = FieldMark::Question;
                outcome.notice = takenLoginNotice();
                break;
            case ServerRegistration::FieldEmpty:
                outcome.notice = Notice{"Сервер школы не принял пустое поле: заполните все поля.", registrationTitle};
                break;
        }
    } catch (const std::exception& error) {
        forgetLostConnection();
        outcome.notice = serverFailureNotice(error);
        // Overrides whatever `checked` or the lines above had set: after a failure the program
        // must stay open.
        outcome.endProgram = false;
    }
    return outcome;
}

// Asks stillWanted twice, before sending the password and again after a successful answer, because
// the window may close during the call. The stored session changes only on LoggedIn: a wrong
// password, an unknown login or a slowed one leaves the previous student logged in.
LoginOutcome ServerLabStore::logIn(const std::string& login, const std::string& password,
                                   const StillWanted& stillWanted) {
    LoginOutcome outcome;
    if (!wanted(stillWanted)) return outcome;
    try {
        ServerLogin answer = server().logIn(login, password, m_host);
        // Only a successful login has opened a session on the server, so the other answers need no
        // logout when nobody waits.
        if (answer.status == ServerLogin::Status::LoggedIn && !wanted(stillWanted)) {
            // The window that asked has gone: this seat keeps the login it had.
            m_server->logOut(answer.token);
            return outcome;
        }
        // The status lines start after one blank line. It is added only past the check above, so
        // an unwanted login returns an outcome with no lines.
        outcome.lines.emplace_back();
        // True for a wrong password and for a slowed login as well, since both concern a login
        // that exists.
        outcome.accountFound = answer.status != ServerLogin::Status::UnknownLogin;
        switch (answer.status) {
            case ServerLogin::Status::UnknownLogin:
                outcome.lines.emplace_back("ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН");
                break;
            case ServerLogin::Status::WrongPassword:
                outcome.lines.emplace_back("ИМЯ  НАЙДЕНО");
                outcome.lines.emplace_back("ВХОД  НЕ  ВЫПОЛНЕН");
                break;
            case ServerLogin::Status::Slowed:
                outcome.lines.emplace_back("ИМЯ  НАЙДЕНО");
                outcome.lines.emplace_back("ВХОД  НЕ  ВЫПОЛНЕН");
                outcome.notice = slowedNotice(login, answer.waitSeconds);
                break;
            case ServerLogin::Status::LoggedIn: {
                // The new token is in place before the old session is ended, so a failure in that
                // logout cannot cost the seat its new login.
                const std::string previous = std::exchange(m_token, std::move(answer.token));
                m_student = login;
                outcome.lines.emplace_back("ИМЯ  НАЙДЕНО");
                outcome.lines.emplace_back("ВХОД  ВЫПОЛНЕН");
                outcome.openMenu = true;
                outcome.student = login;
                if (!previous.empty()) {
                    // Needs its own try: the outer catch would wipe the outcome and report a
                    // failure although the new session is already stored.
                    try {
                        m_server->logOut(previous);
                    } catch (const std::exception&) {
                        // The new login stands; the old session is only left on the server.
                        forgetLostConnection();
                    }
                }
                break;
            }
        }
    } catch (const std::exception& error) {
        forgetLostConnection();
        // Throws away lines added before the failure, so the caller gets the notice without a
        // half-written login report.
        outcome = LoginOutcome{};
        outcome.notice = serverFailureNotice(error);
    }
    return outcome;
}

// The server identifies the student by the token, so the name passed in is not used here. The
// result carries the drawn variant and the server's attempt id, which finishAttempt sends back;
// both failure paths return no variant and id 0.
StartedAttempt ServerLabStore::startAttempt(const std::string&) {
    // As on a folder, the student the attempt is for is checked at its finish.
    if (m_token.empty()) return {std::nullopt, 0, finishWithoutStudentNotice()};
    try {
        const ServerAttempt attempt = server().startAttempt(m_token, m_host);
        return {DrawnVariant{attempt.variant, &variant(attempt.variant)}, attempt.id, std::nullopt};
    } catch (const std::exception& error) {
        forgetLostConnection();
        return {std::nullopt, 0, serverFailureNotice(error)};
    }
}

// The order of the checks matters: an attempt already graded gets the repeat warning first, even
// with no session and without a server call. Then come the missing session and the changed
// student, and only then is the sheet sent.
FinishOutcome ServerLabStore::finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                            const std::string& student) {
    // Starts from the caller's `graded`, so each failure past the first check leaves it false and
    // the finish can be tried again.
    FinishOutcome outcome{{}, graded, false};
    if (graded) {
        outcome.notice = repeatedFinishNotice();
        outcome.endProgram = true;
        return outcome;
    }
    if (m_token.empty()) {
        outcome.notice = finishWithoutStudentNotice();
        return outcome;
    }
    // If one student starts the test and another logs in, m_token acts for the second, so sending
    // it would finish the attempt under the wrong session.
    if (student != m_student) {
        outcome.notice = finishForOtherStudentNotice(student, m_student);
        return outcome;
    }
    try {
        const ServerFinish finish = server().finishAttempt(m_token, attempt.id, sheet);
        // Graded before (its answer was lost on the way, say): the warning a second press gets.
        outcome.notice = finish.alreadyFinished ? repeatedFinishNotice() : resultNotice(finish.score, finish.grade, finish.errors);
        outcome.endProgram = finish.alreadyFinished;
        outcome.graded = true;
    } catch (const std::exception& error) {
        forgetLostConnection();
        outcome.notice = serverFailureNotice(error);
    }
    return outcome;
}

// Takes its opening from listedGradesOutcome and appends the server's grades in the order
// received. The session is checked as in finishAttempt, so a window left by an earlier student is
// not filled with another's grades.
HistoryOutcome ServerLabStore::grades(const std::string& student) {
    HistoryOutcome outcome = listedGradesOutcome();
    if (m_token.empty()) {
        outcome.notice = historyWithoutStudentNotice();
        return outcome;
    }
    if (student != m_student) {
        outcome.notice = historyForOtherStudentNotice(student, m_student);
        return outcome;
    }
    try {
        for (std::string& grade : server().ownGrades(m_token)) outcome.lines.push_back(std::move(grade));
    } catch (const std::exception& error) {
        forgetLostConnection();
        // Leaves exactly one line, so no partly copied list stands beside the notice.
        outcome.lines.resize(1);
        outcome.notice = serverFailureNotice(error);
    }
    return outcome;
}

// Clears the local session before calling the server, so the seat is logged out even when the call
// fails and only the notice tells of it. With no token it returns at once and opens no connection.
LogoutOutcome ServerLabStore::logOut() {
    LogoutOutcome outcome;
    const std::string token = std::exchange(m_token, {});
    m_student.clear();
    if (token.empty()) return outcome;
    try {
        server().logOut(token);
    } catch (const std::exception& error) {
        forgetLostConnection();
        outcome.notice = serverFailureNotice(error);
    }
    return outcome;
}

// Needs neither a session nor a connection, so it works while the server is unreachable.
SaveResult ServerLabStore::saveOutside(const std::filesystem::path& target, std::string_view bytes) {
    // No store folder on this seat to keep the file out of: only the rules of a regular file.
    const platform::FsError error = platform::saveDocument(target, bytes, platform::ProtectedPlaces{});
    if (!error) return {SaveResult::Status::Saved, {}};
    return {SaveResult::Status::Failed, error.reason};
}

}  // namespace trigtest
