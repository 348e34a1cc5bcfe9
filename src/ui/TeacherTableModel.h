#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "ui/teacherView.h"

namespace trigtest {

// The order of a table's rows sorted by one column's keys (Qt::UserRole): numbers as numbers,
// then texts, and blank cells last in either order; the results' "Дата" with its "Время". A
// stable sort of `from` (the order shown now; every row in the order recorded when empty), so
// rows with equal keys keep the order they had.
std::vector<int> sortedRows(const ShownTable& table, int column, Qt::SortOrder order, std::vector<int> from = {});

// One of the teacher's tables, taken whole from a TeacherView; Qt::UserRole is what a cell
// sorts by. It shows the rows whose searched columns hold the search text, in the order sorted.
// A sort or a search of many rows is made on a worker and applied in one step, so neither a
// click on a header nor a key in the search box holds the window: until it is applied the rows
// stay as they were, and a later request replaces one still being made.
class TeacherTableModel : public QAbstractTableModel {
public:
    // searchedColumns: where the search text is looked for.
    explicit TeacherTableModel(QObject* parent = nullptr, QList<int> searchedColumns = {});
    ~TeacherTableModel() override;

    // A new table keeps the column it is sorted by and the search; made on a worker, it is
    // shown once sorted and searched.
    void setTable(ShownTable table);
    // The table last set, whole, in the order recorded.
    const ShownTable& table() const { return *m_latest; }
    // Leaves shown the rows whose searched columns hold the text (blanks around it ignored), in
    // any case and with "ё" and "е" alike; an empty text shows every row.
    void setSearch(const QString& text);
    // Whether a sort, or a new table, is still being made.
    bool isSorting() const { return m_working != nullptr && (m_resort || m_latest != m_shown); }
    // Whether a sort or a search is still being made.
    bool isBusy() const { return m_working != nullptr; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Below this many rows a sort or a search takes less than a frame and is made at once.
    static constexpr std::size_t sortOnWorkerFrom = 2000;

private:
    struct Arranged;
    void arrange();
    void apply(const std::shared_ptr<const ShownTable>& table, Arranged arranged);
    int tableRow(int shownRow) const {
        const auto row = static_cast<std::size_t>(shownRow);
        if (m_searched) return m_matching[row];
        return m_order.empty() ? shownRow : m_order[row];
    }

    QList<int> m_columns;
    std::shared_ptr<const ShownTable> m_shown;   // the rows on screen
    std::shared_ptr<const ShownTable> m_latest;  // the table last set (the same, or being made)
    std::vector<int> m_order;                    // every row of m_shown, sorted; empty: as recorded
    std::vector<int> m_matching;                 // shown row to table row while searched
    bool m_searched = false;                     // whether the rows shown are m_matching
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_search;                              // the text last asked for, trimmed
    bool m_resort = false;                         // a sort asked for and not yet shown
    QPointer<QObject> m_working;                   // the sort or search being made
    std::shared_ptr<std::atomic<bool>> m_dropped;  // tells the one being made it is replaced
};

}  // namespace trigtest
