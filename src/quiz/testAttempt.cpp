#include "quiz/testAttempt.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/numberText.h"
#include "quiz/currentLogin.h"
#include "quiz/generatedVariant.h"
#include "quiz/quizVariant.h"
#include "store/StoreError.h"
#include "store/platform/fileSystem.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"

namespace trigtest {

namespace {

std::chrono::microseconds sinceLocalMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t wholeSeconds = system_clock::to_time_t(now);
    const std::tm local = platform::localTime(wholeSeconds);
    const auto subSecond = duration_cast<microseconds>(now.time_since_epoch()) % seconds(1);
    return hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec) + subSecond;
}

const std::string failedTitle = "Оценка не выставлена";

Notice noStudentNotice() {
    return {
        "Оценка не выставлена: не найден ученик, вошедший в программу (нет файла fam.erm). "
        "Войдите в программу ещё раз и снова нажмите кнопку «Закончить  тест».",
        failedTitle};
}

Notice otherStudentNotice(const std::string& student, const std::string& seat) {
    return {"Оценка не выставлена: тест начат учеником «" + student +
                "», а файл fam.erm называет вошедшим в программу «" + seat +
                "». Войдите в программу ещё раз под логином «" + student +
                "» и снова нажмите кнопку «Закончить  тест».",
            failedTitle};
}

}  // namespace

float timeOfDayUniform() {
    const auto micros = static_cast<std::uint64_t>(sinceLocalMidnight().count());
    std::seed_seq seed{static_cast<std::uint32_t>(micros), static_cast<std::uint32_t>(micros >> 32)};
    std::mt19937 generator(seed);
    // 24 random bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(generator() >> 8) * 0x1p-24f;
}

DrawnVariant drawVariant(const UniformSource& uniform) {
    constexpr auto variants = static_cast<float>(variantCount);
    const float scaled = uniform() * variants;
    int number = 1;
    if (scaled >= variants) {
        number = variantCount;
    } else if (scaled >= 0.0f) {
        number = static_cast<int>(scaled) + 1;
    }
    return drawnVariant(number);
}

DrawnVariant drawnVariant(int number) {
    const QuizVariant model = anyVariantModel(number);
    return {number, model.texts(), model.spokenTexts()};
}

std::uint32_t randomBelow(std::uint32_t n) {
    if (n == 0) throw std::invalid_argument("nothing to draw from");
    std::random_device source;
    // Rejection keeps every number equally likely.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    for (;;) {
        const std::uint32_t value = static_cast<std::uint32_t>(source());
        if (value < limit) return value % n;
    }
}

DrawnVariant drawGeneratedVariant(const BelowSource& below) {
    const std::uint32_t offset = below(static_cast<std::uint32_t>(generatedIdentityCount));
    return drawnVariant(firstGeneratedIdentity + static_cast<int>(offset % generatedIdentityCount));
}

Score scoreAnswers(double variantNumber, const AnswerSheet& sheet) {
    const AnswerKey key = keyFor(variantNumber);
    // Question 1 always counts.
    Score result{lowestScore, {}, {}};
    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        if (isCorrect(key, question, sheet)) {
            ++result.score;
            result.right[static_cast<std::size_t>(question - firstBoxedQuestion)] = true;
        } else {
            result.errors += std::to_string(question) + ",";
        }
    }
    return result;
}

std::string gradeForScore(int score) { return std::string(1, gradeSymbol(gradeOfScore(score))); }

Notice resultNotice(int score, const std::string& grade, const std::string& errors) {
    return {"Вы  сделали  правильно" + numberText(score) + ", ваша  оценка - " + grade +
                ", Вы  допустили ошибку в задании: " + errors +
                "  теперь можете закрыть окно прохождения тестирования и посмотреть историю "
                "своих оценок или пройти тест ещё раз.",
            "Конец  тестирования", Notice::Buttons::OkCancel};
}

Notice repeatedFinishNotice() {
    return {"Нажимать повторно кнопку ЗАКОНЧИТЬ  ТЕСТ  нельзя, так  как  оценка за этот вариант уже "
            "выстовленна",
            "ВНИМАНИЕ"};
}

FinishOutcome finishTest(RecordStore& store, int variantNumber, bool graded, const AnswerSheet& sheet,
                         const std::string& student, const AttemptStamper& stamper) {
    FinishOutcome outcome{{}, graded, false};
    if (graded) {
        outcome.notice = repeatedFinishNotice();
        outcome.endProgram = true;
        return outcome;
    }

    try {
        // The grade goes to the student who logged in, never to whoever the file names now.
        const std::optional<std::string> seat = currentLogin(store);
        if (!seat) {
            outcome.notice = noStudentNotice();
            return outcome;
        }
        if (*seat != student) {
            outcome.notice = otherStudentNotice(student, *seat);
            return outcome;
        }
        const Score score = scoreAnswers(variantNumber, sheet);
        const std::string grade = gradeForScore(score.score);

        // The log is the truth: every complete pair in it is a result, whatever the counter says.
        const StoreLock lock = store.lockExclusive();
        // A login line without its grade is the tail of a finish that was cut short, and goes.
        const std::size_t recorded = settleResults(store);
        // One write and one sync: the pair lands whole or not at all, and then it is recorded.
        store.appendValues(files::results, {student, grade});
        // The details follow the result under the same lock; without them the result still stands.
        recordAttemptDetails(store, recorded + 1, student, variantNumber, sheet, score, stamper);
        try {
            store.rewriteCounter(files::resultCounter, static_cast<long long>(recorded) + 1);
        } catch (const std::exception&) {
            // The result is recorded; the next finish writes the counter from the log.
        }

        outcome.notice = resultNotice(score.score, grade, score.errors);
        outcome.graded = true;
    } catch (const std::exception& e) {
        outcome.notice = storeFailureNotice(e);
    }
    return outcome;
}

}  // namespace trigtest
