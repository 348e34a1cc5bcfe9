#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/csv.h"
#include "report/resultTables.h"
#include "store/attemptLog.h"
#include "store/storeRecords.h"

namespace trigtest {

// Attempts made between two moments of the local clock, both included, to the minute. A bound
// left out leaves that side open. Results without details lie outside any limited period.
struct Period {
    std::optional<long long> from;  // AttemptTime::localMinutes()
    std::optional<long long> to;

    bool limited() const { return from || to; }
    bool contains(const std::optional<AttemptRecord>& details) const;
};

// The minute AttemptTime::localMinutes() counts, as a date and time (seconds and offset 0).
AttemptTime minuteTime(long long localMinutes);

// "2026-12-31" or "2026-12-31T08:30". A date alone is its first minute as a start and its
// last as an end. nullopt for anything else.
std::optional<long long> periodBound(std::string_view text, bool isEnd);

// Results with the details the attempt log has for each (nullopt where it has none).
struct DetailedResults {
    std::vector<AccountRecord> accounts;
    std::vector<ResultRecord> results;
    std::vector<std::optional<AttemptRecord>> details;  // one per result
    std::size_t detailsLeftOut = 0;                     // log lines that fit no result
};

// The results of the period in the order recorded: today's columns "№;Логин;Фамилия;Имя;Оценка",
// then "Дата;Время;Вариант;Верно" and "Задание 2" to "Задание 8". A question's cell lists the
// options ticked and a mark: "2 ✓", "1,3 ✗", "— ✗" when none was ticked.
std::vector<CsvRow> detailedResultRows(const DetailedResults& data, const Period& period);

// The same table as CSV bytes, exactly csvTable(detailedResultRows(...)), written straight from
// the records: a hundred thousand rows without a string of their own per cell. `rows` gets the
// number of rows below the header.
std::string detailedResultsCsv(const DetailedResults& data, const Period& period, std::size_t& rows);

// One row per student of the period: today's summary columns, then "Последняя попытка", the
// date of the last attempt with details.
std::vector<CsvRow> detailedSummaryRows(const DetailedResults& data, const Period& period);

// How one question went in the attempts of one variant (variant 0: all of them).
struct ItemStats {
    int variant = 0;
    int question = 0;  // 2 to 8
    std::size_t attempts = 0;
    std::size_t right = 0;
    std::array<std::size_t, 3> chose{};  // attempts that ticked option 1, 2, 3
    std::size_t none = 0;                // nothing ticked
    std::size_t several = 0;             // more than one ticked
    // Correlation of right/wrong with the number right among the other six questions;
    // nullopt below minimumForDiscrimination attempts or when either side never varies.
    std::optional<double> discrimination;
};
inline constexpr std::size_t minimumForDiscrimination = 10;

// Variants 1 to 5, questions 2 to 8 each, then all variants together.
std::vector<ItemStats> itemAnalysis(const DetailedResults& data, const Period& period);

// Under "Вариант;Вопрос;Попыток;Верно;Доля верных;Выбрали 1;Выбрали 2;Выбрали 3;Без ответа;
// Несколько;Индекс различения"; "все" for all variants, shares as "0,83", an index as "0,41"
// or "−0,12".
std::vector<CsvRow> itemRows(const std::vector<ItemStats>& items);

// "0,83": hundredths, rounded half up; empty for no attempts.
std::string shareText(std::size_t part, std::size_t whole);
std::string indexText(double index);

// "31.12.2026" and "14:05".
std::string dateText(const AttemptTime& time);
std::string clockText(const AttemptTime& time);

}  // namespace trigtest
