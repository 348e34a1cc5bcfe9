#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/csv.h"
#include "report/teacherTables.h"

namespace trigtest {

// The test as a whole over the attempts of a period that have details: how the scores spread
// and whether the questions measure one thing (Cronbach's α over questions 2 to 8; question 1
// always counts and so tells nothing).
struct TestStatistics {
    std::size_t attempts = 0;
    std::optional<double> mean;
    std::optional<double> median;
    // The sample's (n − 1); none below two attempts.
    std::optional<double> standardDeviation;
    std::optional<double> alpha;
    // Why α is missing, in Russian; empty when it is there.
    std::string alphaMissing;
};

// Below it the questions do not measure one thing for these students.
inline constexpr double lowAlpha = 0.5;

// Over the students of one class when a class is named.
TestStatistics testStatistics(const DetailedResults& data, const Period& period,
                              const ClassFilter& className = {});

// The plain Russian warning for a low α; empty when α is missing or not low.
std::string alphaWarning(const TestStatistics& statistics);

// "Статистика теста" and one row per figure: a name and its value ("5,12"; empty when missing,
// with the reason in a third cell), then the warning when there is one.
std::vector<CsvRow> statisticsRows(const TestStatistics& statistics);

// Hundredths with a decimal comma and the ASCII minus: "5,12", "-0,40".
std::string hundredthsText(double value);

}  // namespace trigtest
