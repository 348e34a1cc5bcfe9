#include "quiz/listGrades.h"

#include <optional>

#include "quiz/currentLogin.h"
#include "store/StoreError.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

const std::string historyTitle = "История  оценок";

Notice noStudentNotice() {
    return {
        "Оценки не показаны: не найден ученик, вошедший в программу (нет файла fam.erm). "
        "Войдите в программу ещё раз и снова нажмите кнопку «Посмотреть историю оценок».",
        historyTitle};
}

Notice otherStudentNotice(const std::string& student, const std::string& seat) {
    return {"Оценки не показаны: вы вошли в программу под логином «" + student +
                "», а файл fam.erm называет вошедшим в программу «" + seat +
                "». Войдите в программу ещё раз и снова нажмите кнопку «Посмотреть историю оценок».",
            historyTitle};
}

}  // namespace

HistoryOutcome listedGradesOutcome() {
    return {{"Полученные Вами оценки: "}, {"Все  полученные  Вами оценки выведены  в левой части окна", historyTitle}};
}

HistoryOutcome listGrades(RecordStore& store, const std::string& student) {
    HistoryOutcome outcome = listedGradesOutcome();
    try {
        const std::optional<std::string> seat = currentLogin(store);
        if (!seat) {
            outcome.notice = noStudentNotice();
            return outcome;
        }
        if (*seat != student) {
            outcome.notice = otherStudentNotice(student, *seat);
            return outcome;
        }
        // Before the first finished test there is nothing to list, and nothing is created.
        if (!store.exists(files::results)) return outcome;

        // The log is the truth, not the counter: every complete pair is listed. Odd entries
        // are logins, even ones grades: only a login entry may match, so a login that reads
        // like a grade never prints the next student's login.
        const StoreLock lock = store.lockShared();
        bool atLogin = true;
        bool matched = false;
        store.forEachValueOf(files::results, std::nullopt, [&](std::string_view value) {
            if (atLogin) {
                matched = value == student;
            } else if (matched) {
                outcome.lines.emplace_back(value);
            }
            atLogin = !atLogin;
            return true;
        });
    } catch (const std::exception& e) {
        outcome.lines.resize(1);
        outcome.notice = storeFailureNotice(e);
    }
    return outcome;
}

}  // namespace trigtest
