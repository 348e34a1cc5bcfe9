#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

#include "report/exportReport.h"

namespace trigtest {

// One table as the window shows it: the header, the cells, and for each cell what it sorts by
// (numbers as numbers, dates by day).
struct ShownTable {
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<std::vector<QVariant>> sortKeys;
};

// One attempt of a student, for the chart of their attempts over time.
struct StudentAttempt {
    QString when;  // "31.12.2026 09:05"
    int score = 0;
    int grade = 0;
};

// Everything the teacher's window shows for one period, made off the window thread from a
// snapshot: the three tables, and the numbers behind the charts.
struct TeacherView {
    ShownTable results;
    ShownTable summary;
    ShownTable items;
    GradeCounts grades;
    std::size_t detailed = 0;  // results of the period with details
    std::vector<ItemStats> itemStats;
    // Per login: the attempts with details in the order recorded.
    QHash<QString, std::vector<StudentAttempt>> attemptsOf;
    QHash<QString, QString> nameOf;  // "Иванов Иван" by login
};

TeacherView makeTeacherView(const ReportSnapshot& snapshot, const Period& period);

}  // namespace trigtest
