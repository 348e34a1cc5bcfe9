#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <memory>
#include <vector>

#include "ui/teacherView.h"

namespace trigtest {

// The order of a table's rows sorted by one column's keys, as QSortFilterProxyModel sorts by
// Qt::UserRole: a stable sort of `from` (the order shown now; every row in the order recorded
// when empty), so rows with equal keys keep the order they had.
std::vector<int> sortedRows(const ShownTable& table, int column, Qt::SortOrder order, std::vector<int> from = {});

// One of the teacher's tables, taken whole from a TeacherView; Qt::UserRole is what a cell
// sorts by. A sort of many rows is made on a worker and applied in one step, so a click on a
// header never holds the window: until it is applied the rows stay as they were.
class TeacherTableModel : public QAbstractTableModel {
public:
    explicit TeacherTableModel(QObject* parent = nullptr);
    ~TeacherTableModel() override;

    // A new table keeps the column it is sorted by; sorted on a worker, it is shown once sorted.
    void setTable(ShownTable table);
    // The table last set, in the order recorded.
    const ShownTable& table() const { return *m_latest; }
    // Whether a sort is still being made.
    bool isSorting() const { return m_sorting != nullptr; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Below this many rows a sort takes less than a frame and is made at once.
    static constexpr std::size_t sortOnWorkerFrom = 2000;

private:
    struct Sorted;
    void startSort(std::shared_ptr<const ShownTable> table, std::vector<int> from);
    void applySort(const std::shared_ptr<const ShownTable>& table, Sorted sorted);
    int tableRow(int shownRow) const {
        return m_order.empty() ? shownRow : m_order[static_cast<std::size_t>(shownRow)];
    }

    std::shared_ptr<const ShownTable> m_shown;   // the rows on screen
    std::shared_ptr<const ShownTable> m_latest;  // the table last set (the same, or being sorted)
    std::vector<int> m_order;                    // shown row to table row; empty: as recorded
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QPointer<QObject> m_sorting;  // the sort being made; a later one replaces it
};

// Rows whose login, surname or first name holds the search text, in any case. Sorting is the
// source's own (a TeacherTableModel's): this model keeps its rows in the source's order.
class StudentSearchModel : public QSortFilterProxyModel {
public:
    StudentSearchModel(QList<int> searchedColumns, QObject* parent);
    void setSearch(const QString& text);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QList<int> m_columns;
    QString m_search;
};

}  // namespace trigtest
