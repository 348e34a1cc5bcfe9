#include "remote/ServiceLabStore.h"

#include <algorithm>
#include <utility>

#include "common/quizShape.h"
#include "lab/seatRules.h"
#include "quiz/generatedVariant.h"
#include "remote/waitText.h"
#include "store/codepage.h"
#include "store/platform/fileSystem.h"

namespace trigtest {
namespace {

namespace p = protocol;

// A student sees the folder store's words whichever store the lab uses: the notices both give
// come from accounts/ and quiz/, and these differ only where a folder would name its fam.erm.
constexpr std::size_t loginField = 2;
const std::string registrationTitle = "Ошибка регистрации";
const std::string finishFailedTitle = "Оценка не выставлена";
const std::string historyTitle = "История  оценок";
const std::string serviceTitle = "Ошибка связи с сервером школы";

// A session ends as the program closes: the student is gone by then, so it waits little.
constexpr int closingWaitSeconds = 2;

Notice finishWithoutStudentNotice() {
    return {"Оценка не выставлена: не найден ученик, вошедший в программу. "
            "Войдите в программу ещё раз и снова нажмите кнопку «Закончить  тест».",
            finishFailedTitle};
}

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

// A text of a variant as the service sent it: a few lines' worth of printable UTF-8, so that a
// forged answer can neither swell the sheet nor hide a line break or a control in a label.
constexpr std::size_t longestVariantText = 512;

bool isVariantText(const std::string& text) {
    if (text.empty() || text.size() > longestVariantText || !codepage::isValidUtf8(text)) return false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool fill(Variant& variant, const std::vector<std::string>& texts) {
    if (texts.size() != variant.texts.size()) return false;
    for (const std::string& text : texts) {
        if (!isVariantText(text)) return false;
    }
    std::copy(texts.begin(), texts.end(), variant.texts.begin());
    return true;
}

Notice slowedNotice(const std::string& login, int seconds) {
    return {"Слишком много неверных паролей подряд для логина «" + login +
                "». Сервер школы примет следующую попытку входа через " + waitText(seconds) + ".",
            "Вход не выполнен"};
}

}  // namespace

std::optional<DrawnVariant> drawnFromService(const p::StartAnswer& answer) {
    if (!isVariantNumber(answer.variant)) return std::nullopt;
    if (answer.texts.empty() && answer.spoken.empty()) {
        // An older service, which draws only the fixed five: the seat has their texts itself.
        if (isGeneratedIdentity(answer.variant)) return std::nullopt;
        return drawnVariant(answer.variant);
    }
    DrawnVariant drawn;
    drawn.number = answer.variant;
    if (!fill(drawn.texts, answer.texts) || !fill(drawn.spoken, answer.spoken)) return std::nullopt;
    return drawn;
}

Notice serviceFailureNotice(const std::exception& error) {
    if (const auto* service = dynamic_cast<const ServiceError*>(&error)) {
        // A session the service no longer knows (it ended it, or was set up afresh): only a
        // new login helps.
        if (service->sessionEnded())
            return {"Сервер школы не узнал ваш вход в программу. Войдите в программу ещё раз.", serviceTitle};
        return {service->what(), serviceTitle};
    }
    return {"Не удалось выполнить действие: " + std::string(error.what()) + ". Попробуйте ещё раз.", serviceTitle};
}

ServiceLabStore::ServiceLabStore(std::unique_ptr<ServiceClient> client, std::string host)
    : m_client(std::move(client)), m_host(std::move(host)) {}

ServiceLabStore::~ServiceLabStore() {
    if (!m_token.empty()) endSession(std::exchange(m_token, {}), closingWaitSeconds);
}

Notice ServiceLabStore::failed(const std::exception& error) {
    if (const auto* service = dynamic_cast<const ServiceError*>(&error); service && service->sessionEnded()) {
        m_token.clear();
        m_student.clear();
    }
    return serviceFailureNotice(error);
}

void ServiceLabStore::endSession(const std::string& token, int waitSeconds) {
    try {
        m_client->post(p::logOutPath, p::emptyRequest(), token, CallLimits{waitSeconds, waitSeconds});
    } catch (const std::exception&) {
        // The session is only left on the service, which ends it when it expires.
    }
}

RegistrationOutcome ServiceLabStore::registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                                     const StillWanted& stillWanted) {
    RegistrationOutcome outcome = checked;
    // A form the seat's own checks refused never goes (the service checks again what comes).
    if (!readyToStore(checked) || !wanted(stillWanted)) return outcome;
    try {
        const auto answer = m_client->call<p::RegistrationAnswer>(
            p::registerPath, p::encode(p::Registration{form.surname, form.firstName, form.login, form.password}), {},
            "регистрация");
        if (answer.status == "registered" || answer.status == "first") {
            // As on a folder: the login is marked once there was another one to compare with.
            if (answer.status == "registered") outcome.marks[loginField] = FieldMark::Ok;
            outcome.notice = registeredNotice();
            outcome.endProgram = true;
        } else if (answer.status == "taken") {
            outcome.marks[loginField] = FieldMark::Question;
            outcome.notice = takenLoginNotice();
        } else if (answer.status == "invalid") {
            outcome.notice = Notice{answer.notice.empty() ? "Сервер школы не принял заполненные поля." : answer.notice,
                                    registrationTitle};
        } else {
            throw m_client->malformed("регистрация");
        }
    } catch (const std::exception& error) {
        outcome = checked;
        outcome.notice = failed(error);
        outcome.endProgram = false;
    }
    return outcome;
}

LoginOutcome ServiceLabStore::logIn(const std::string& login, const std::string& password,
                                    const StillWanted& stillWanted) {
    LoginOutcome outcome;
    if (!wanted(stillWanted)) return outcome;
    try {
        p::LogInAnswer answer = m_client->call<p::LogInAnswer>(
            p::logInPath, p::encode(p::LogIn{login, password, m_host}), {}, "вход в программу");
        if (answer.status == "ok" && answer.token.empty()) throw m_client->malformed("вход в программу");
        if (answer.status == "ok" && !wanted(stillWanted)) {
            // The window that asked has gone: this seat keeps the login it had.
            endSession(answer.token);
            return outcome;
        }
        outcome.lines.emplace_back();
        if (answer.status == "unknown") {
            outcome.lines.emplace_back("ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН");
        } else if (answer.status == "wrong") {
            outcome.accountFound = true;
            outcome.lines.emplace_back("ИМЯ  НАЙДЕНО");
            outcome.lines.emplace_back("ВХОД  НЕ  ВЫПОЛНЕН");
        } else if (answer.status == "slowed") {
            outcome.accountFound = true;
            outcome.lines.emplace_back("ИМЯ  НАЙДЕНО");
            outcome.lines.emplace_back("ВХОД  НЕ  ВЫПОЛНЕН");
            outcome.notice = slowedNotice(login, answer.wait);
        } else if (answer.status == "ok") {
            const std::string previous = std::exchange(m_token, std::move(answer.token));
            m_student = login;
            outcome.accountFound = true;
            outcome.lines.emplace_back("ИМЯ  НАЙДЕНО");
            outcome.lines.emplace_back("ВХОД  ВЫПОЛНЕН");
            outcome.openMenu = true;
            outcome.student = login;
            // The new login stands whatever becomes of the old session.
            if (!previous.empty()) endSession(previous);
        } else {
            throw m_client->malformed("вход в программу");
        }
    } catch (const std::exception& error) {
        outcome = LoginOutcome{};
        outcome.notice = failed(error);
    }
    return outcome;
}

StartedAttempt ServiceLabStore::startAttempt(const std::string&) {
    // As on a folder, the student the attempt is for is checked at its finish.
    if (m_token.empty()) return {std::nullopt, 0, finishWithoutStudentNotice()};
    try {
        const auto attempt = m_client->call<p::StartAnswer>(p::startPath, p::emptyRequest(), m_token, "начало теста");
        const std::optional<DrawnVariant> drawn = drawnFromService(attempt);
        if (!drawn || attempt.attempt <= 0) throw m_client->malformed("начало теста");
        return {*drawn, attempt.attempt, std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, 0, failed(error)};
    }
}

FinishOutcome ServiceLabStore::finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                             const std::string& student) {
    if (const std::optional<FinishOutcome> repeated = refusedAsRepeated(graded)) return *repeated;
    FinishOutcome outcome{{}, false, false};
    if (m_token.empty()) {
        outcome.notice = finishWithoutStudentNotice();
        return outcome;
    }
    if (student != m_student) {
        outcome.notice = finishForOtherStudentNotice(student, m_student);
        return outcome;
    }
    try {
        const auto finish = m_client->call<p::FinishAnswer>(
            p::finishPath, p::encode(p::Finish{attempt.id, p::boxesText(sheet.boxes)}), m_token, "окончание теста");
        if (finish.status == "finished") {
            // Graded before (its answer was lost on the way, say): the warning a second press gets.
            return repeatedFinishOutcome();
        }
        if (finish.status == "graded" && isGradeText(finish.grade) && finish.score >= lowestScore &&
            finish.score <= highestScore) {
            outcome.notice = resultNotice(finish.score, finish.grade, finish.errors);
        } else {
            throw m_client->malformed("окончание теста");
        }
        outcome.graded = true;
    } catch (const std::exception& error) {
        outcome.notice = failed(error);
    }
    return outcome;
}

HistoryOutcome ServiceLabStore::grades(const std::string& student) {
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
        auto answer = m_client->call<p::GradesAnswer>(p::gradesPath, p::emptyRequest(), m_token, "история оценок");
        for (std::string& grade : answer.grades) outcome.lines.push_back(std::move(grade));
    } catch (const std::exception& error) {
        outcome.lines.resize(1);
        outcome.notice = failed(error);
    }
    return outcome;
}

LogoutOutcome ServiceLabStore::logOut() {
    LogoutOutcome outcome;
    const std::string token = std::exchange(m_token, {});
    m_student.clear();
    if (token.empty()) return outcome;
    try {
        m_client->post(p::logOutPath, p::emptyRequest(), token);
    } catch (const ServiceError& error) {
        // A session already ended is what a logout wants.
        if (!error.sessionEnded()) outcome.notice = serviceFailureNotice(error);
    }
    return outcome;
}

SaveResult ServiceLabStore::saveOutside(const std::filesystem::path& target, std::string_view bytes) {
    // No store folder on this seat to keep the file out of: only the rules of a regular file.
    const platform::FsError error = platform::saveDocument(target, bytes, platform::ProtectedPlaces{});
    if (!error) return {SaveResult::Status::Saved, {}};
    return {SaveResult::Status::Failed, error.reason};
}

}  // namespace trigtest
