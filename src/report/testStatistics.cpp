/*
 * Works out how a group of attempts did on the test as a whole and turns the figures into table
 * rows. One pass over the results fills two tallies, by score and by pattern of right answers, and
 * the mean, median, deviation and α are derived from those. The calculation returns early when
 * there are too few attempts, so the row builder relies on empty optionals and on alphaMissing to
 * know what to leave blank.
 */
#include "report/testStatistics.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace trigtest {

namespace {

constexpr int items = boxedQuestionCount;

// The middle of the scores, read off their counts: scores run only from lowestScore to highestScore.
double medianOf(const std::array<std::size_t, highestScore + 1>& counts, std::size_t n) {
    // Finds the score at a zero-based position of the sorted scores without sorting them: the
    // first score whose running count passes the position. With two 3s and one 5, at(1) gives 3
    // and at(2) gives 5.
    const auto at = [&](std::size_t position) {
        std::size_t seen = 0;
        for (int score = lowestScore; score <= highestScore; ++score) {
            seen += counts[static_cast<std::size_t>(score)];
            if (seen > position) return score;
        }
        return highestScore;
    };
    if (n % 2 == 1) return at(n / 2);
    // For n = 0 the position n / 2 - 1 would wrap round, so the caller has to return before asking
    // for the median of nothing. Middle scores 4 and 5 give 4.5.
    return (at(n / 2 - 1) + at(n / 2)) / 2.0;
}

}  // namespace

TestStatistics testStatistics(const DetailedResults& data, const Period& period,
                              const ClassFilter& className) {
    const StudentScope scope(data, className);
    TestStatistics out;
    std::array<std::size_t, highestScore + 1> scoreCounts{};
    // The attempts counted by score and by the questions they got right: one count an attempt,
    // and every sum below is made of them, in integers, so the figures do not depend on the
    // order attempts come in.
    std::array<long long, 256> scoreTally{};
    std::array<long long, 1U << items> rightTally{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        // The details need a test of their own, because an unlimited period also contains results
        // without them.
        if (!details || !period.contains(details) || !scope.contains(data.student(i))) continue;
        ++out.attempts;
        ++scoreTally[details.score];
        // The mask keeps the index inside rightTally whatever the higher bits hold.
        ++rightTally[details.right & ((1U << items) - 1)];
    }
    long long scoreSum = 0, scoreSquares = 0, rightSum = 0, rightSquares = 0;
    for (std::size_t score = 0; score < scoreTally.size(); ++score) {
        const long long count = scoreTally[score];
        if (count == 0) continue;
        if (score >= lowestScore && score <= highestScore)
            scoreCounts[score] += static_cast<std::size_t>(count);
        const auto value = static_cast<long long>(score);
        scoreSum += count * value;
        scoreSquares += count * value * value;
    }
    std::array<long long, items> rightPerItem{};
    for (std::size_t pattern = 0; pattern < rightTally.size(); ++pattern) {
        const long long count = rightTally[pattern];
        if (count == 0) continue;
        long long right = 0;
        for (int q = 0; q < items; ++q) {
            if ((pattern >> q & 1U) == 0) continue;
            rightPerItem[static_cast<std::size_t>(q)] += count;
            ++right;
        }
        rightSum += count * right;
        rightSquares += count * right * right;
    }
    const auto n = static_cast<long long>(out.attempts);
    if (n == 0) {
        out.alphaMissing = "нет попыток";
        return out;
    }
    out.mean = static_cast<double>(scoreSum) / static_cast<double>(n);
    out.median = medianOf(scoreCounts, out.attempts);
    if (n < 2) {
        out.alphaMissing = "нужно хотя бы две попытки";
        return out;
    }
    // This is n² times the population variance, so dividing by n·(n − 1) gives the sample's.
    // Scores 3 and 5: 2·34 − 64 = 4, then 4 / 2 = 2, and the deviation is about 1.41.
    const long long spread = n * scoreSquares - scoreSum * scoreSum;
    out.standardDeviation = std::sqrt(static_cast<double>(spread) / static_cast<double>(n * (n - 1)));
    // α = k/(k−1)·(1 − Σ var(item) / var(total)); with n² in every variance the factor cancels.
    long long itemSpread = 0;
    // An item is 0 or 1, so its squares also sum to r, and n·Σx² − (Σx)² becomes r·n − r². For 3
    // right out of 4 that is 12 − 9 = 3.
    for (const long long r : rightPerItem) itemSpread += r * n - r * r;
    const long long totalSpread = n * rightSquares - rightSum * rightSum;
    // The sums are integers, so the comparison is exact; a zero here would be the divisor below.
    if (totalSpread == 0) {
        out.alphaMissing = "все попытки ответили верно на одно и то же число вопросов";
        return out;
    }
    out.alpha =
        items / (items - 1.0) * (1.0 - static_cast<double>(itemSpread) / static_cast<double>(totalSpread));
    return out;
}

std::string alphaWarning(const TestStatistics& statistics) {
    if (!statistics.alpha || *statistics.alpha >= lowAlpha) return {};
    return "Альфа Кронбаха ниже 0,5: для этих учеников вопросы теста измеряют не одно и то же, и по "
           "сумме баллов их знания сравнивать ненадёжно.";
}

std::string hundredthsText(double value) {
    // Rounding comes before the split so that a carry reaches the whole part: 1.999 becomes 200
    // and prints "2,00". The sign is read from the rounded figure, so -0.004 prints "0,00" without
    // a minus.
    const long long hundredths = std::llround(value * 100);
    const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
    const long long cents = magnitude % 100;
    return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + "," + (cents < 10 ? "0" : "") +
           std::to_string(cents);
}

std::vector<CsvRow> statisticsRows(const TestStatistics& statistics) {
    const auto figure = [](const std::optional<double>& value) {
        return value ? hundredthsText(*value) : std::string();
    };
    std::vector<CsvRow> rows{{"Статистика теста", "Значение"},
                             {"Попыток", std::to_string(statistics.attempts)},
                             {"Средний балл", figure(statistics.mean)},
                             {"Медиана балла", figure(statistics.median)},
                             {"Стандартное отклонение балла", figure(statistics.standardDeviation)}};
    if (statistics.alpha) {
        rows.push_back({"Альфа Кронбаха", figure(statistics.alpha)});
    } else {
        rows.push_back({"Альфа Кронбаха", "", statistics.alphaMissing});
    }
    if (const std::string warning = alphaWarning(statistics); !warning.empty())
        rows.push_back({"Предупреждение", warning});
    return rows;
}

}  // namespace trigtest
