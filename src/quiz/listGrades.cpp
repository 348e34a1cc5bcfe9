#include "quiz/listGrades.h"

#include <limits>
#include <optional>

#include "quiz/currentLogin.h"
#include "store/StoreError.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

const std::string historyTitle = "История  оценок";

Notice listedNotice() { return {"Все  полученные  Вами оценки выведены  в левой части окна", historyTitle}; }

Notice noStudentNotice() {
    return {
        "Оценки не показаны: не найден ученик, вошедший в программу (нет файла fam.erm). "
        "Войдите в программу ещё раз и снова нажмите кнопку «Посмотреть историю оценок».",
        historyTitle};
}

Notice damagedLogNotice() {
    return {
        "Журнал оценок itog.erm повреждён: в нём меньше записей, чем насчитывает счётчик kol.erm. "
        "Выведены только оценки из его уцелевшей части. Обратитесь к учителю.",
        historyTitle};
}

}  // namespace

HistoryOutcome listGrades(RecordStore& store) {
    HistoryOutcome outcome{{"Полученные Вами оценки: "}, listedNotice()};
    try {
        // Before the first finished test there is nothing to list, and nothing is created.
        if (!store.exists(files::resultCounter)) return outcome;
        const std::optional<std::string> login = currentLogin(store);
        if (!login) {
            outcome.notice = noStudentNotice();
            return outcome;
        }
        // Not readCounter: listing must not append to the counter file.
        const long long counted = store.readFirstNumber(files::resultCounter);
        if (counted == 0) return outcome;
        if (counted > std::numeric_limits<long long>::max() / 2 || !store.exists(files::results)) {
            outcome.notice = damagedLogNotice();
            return outcome;
        }

        // Odd entries are logins, even ones grades: only a login entry may match, so a login
        // that reads like a grade never prints the next student's login.
        const auto values = static_cast<std::size_t>(2 * counted);
        bool atLogin = true;
        bool matched = false;
        const std::size_t read = store.forEachValue(files::results, values, [&](std::string_view value) {
            if (atLogin) {
                matched = value == *login;
            } else if (matched) {
                outcome.lines.emplace_back(value);
            }
            atLogin = !atLogin;
            return true;
        });
        if (read < values) outcome.notice = damagedLogNotice();
    } catch (const StoreError& e) {
        outcome.lines.resize(1);
        outcome.notice = storeFailureNotice(e);
    }
    return outcome;
}

}  // namespace trigtest
