#include "ui/TeacherTableModel.h"

#include <QThreadPool>
#include <memory>
#include <utility>

namespace trigtest {

void TeacherTableModel::setTable(ShownTable table) {
    beginResetModel();
    // A hundred thousand rows take longer than a frame to free: the old ones go on a worker.
    auto old = std::make_shared<ShownTable>(std::exchange(m_table, std::move(table)));
    endResetModel();
    if (!old->rows.empty())
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
}

int TeacherTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
}

int TeacherTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.header.size());
}

QVariant TeacherTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = index.column();
    if (row >= m_table.rows.size() || column >= m_table.rows[row].size()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_table.rows[row][column];
    if (role == Qt::UserRole) return m_table.sortKeys[row][static_cast<std::size_t>(column)];
    return {};
}

QVariant TeacherTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section < m_table.header.size() ? m_table.header[section] : QVariant();
    return section + 1;
}

StudentSearchModel::StudentSearchModel(QList<int> searchedColumns, QObject* parent)
    : QSortFilterProxyModel(parent), m_columns(std::move(searchedColumns)) {
    setSortRole(Qt::UserRole);
}

void StudentSearchModel::setSearch(const QString& text) {
    m_search = text.trimmed();
    invalidateFilter();
}

bool StudentSearchModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_search.isEmpty()) return true;
    for (const int column : m_columns) {
        if (sourceModel()->index(sourceRow, column).data().toString().contains(m_search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace trigtest
