#include "ui/TeacherTableModel.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <numeric>
#include <utility>

namespace trigtest {

namespace {

// The comparison QSortFilterProxyModel makes of two sort keys (case-sensitive, not by locale):
// the left key's type decides, a missing key is never less. Made here so that a sort on a
// worker orders the rows exactly as the proxy did on the window thread.
bool keyLess(const QVariant& left, const QVariant& right) {
    if (left.userType() == QMetaType::UnknownType) return false;
    if (right.userType() == QMetaType::UnknownType) return true;
    switch (left.userType()) {
        case QMetaType::Int:
            return left.toInt() < right.toInt();
        case QMetaType::UInt:
            return left.toUInt() < right.toUInt();
        case QMetaType::LongLong:
            return left.toLongLong() < right.toLongLong();
        case QMetaType::ULongLong:
            return left.toULongLong() < right.toULongLong();
        case QMetaType::Float:
            return left.toFloat() < right.toFloat();
        case QMetaType::Double:
            return left.toDouble() < right.toDouble();
        default:
            return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
    }
}

// Tables outlive their models on a worker: a hundred thousand rows take longer than a frame to free.
void releaseOnWorker(std::shared_ptr<const ShownTable> table) {
    if (table && !table->rows.empty())
        QThreadPool::globalInstance()->start([table = std::move(table)]() mutable { table.reset(); });
}

const std::shared_ptr<const ShownTable>& emptyTable() {
    static const auto empty = std::make_shared<const ShownTable>();
    return empty;
}

}  // namespace

std::vector<int> sortedRows(const ShownTable& table, int column, Qt::SortOrder order, std::vector<int> from) {
    if (from.empty()) {
        from.resize(table.rows.size());
        std::iota(from.begin(), from.end(), 0);
    }
    if (column < 0) {
        std::iota(from.begin(), from.end(), 0);
        return from;
    }
    // Each key's type, looked up once: two keys of one type compare without conversions.
    struct Key {
        const QVariant* value;
        int type;
    };
    static const QVariant missing;
    std::vector<Key> keys(table.rows.size(), Key{&missing, QMetaType::UnknownType});
    for (std::size_t row = 0; row < keys.size() && row < table.sortKeys.size(); ++row) {
        const std::vector<QVariant>& rowKeys = table.sortKeys[row];
        if (static_cast<std::size_t>(column) >= rowKeys.size()) continue;
        const QVariant& value = rowKeys[static_cast<std::size_t>(column)];
        keys[row] = {&value, value.userType()};
    }
    const auto less = [&keys](int a, int b) {
        const Key& left = keys[static_cast<std::size_t>(a)];
        const Key& right = keys[static_cast<std::size_t>(b)];
        if (left.type == right.type) {
            switch (left.type) {
                case QMetaType::LongLong:
                    return *static_cast<const qlonglong*>(left.value->constData()) <
                           *static_cast<const qlonglong*>(right.value->constData());
                case QMetaType::Double:
                    return *static_cast<const double*>(left.value->constData()) <
                           *static_cast<const double*>(right.value->constData());
                case QMetaType::QString:
                    return static_cast<const QString*>(left.value->constData())
                               ->compare(*static_cast<const QString*>(right.value->constData())) < 0;
                default:
                    break;
            }
        }
        return keyLess(*left.value, *right.value);
    };
    if (order == Qt::AscendingOrder) {
        std::stable_sort(from.begin(), from.end(), less);
    } else {
        std::stable_sort(from.begin(), from.end(), [&less](int a, int b) { return less(b, a); });
    }
    return from;
}

struct TeacherTableModel::Sorted {
    std::vector<int> order;     // shown row to table row
    std::vector<int> position;  // table row to shown row
};

TeacherTableModel::TeacherTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_shown(emptyTable()), m_latest(m_shown) {}

TeacherTableModel::~TeacherTableModel() {
    releaseOnWorker(std::move(m_shown));
    releaseOnWorker(std::move(m_latest));
}

void TeacherTableModel::setTable(ShownTable table) {
    auto fresh = std::make_shared<const ShownTable>(std::move(table));
    m_latest = fresh;
    if (m_sortColumn >= 0 && fresh->rows.size() >= sortOnWorkerFrom) {
        // Shown once sorted, in one step; the rows on screen stay until then.
        startSort(std::move(fresh), {});
        return;
    }
    delete m_sorting;
    std::vector<int> order;
    if (m_sortColumn >= 0) order = sortedRows(*fresh, m_sortColumn, m_sortOrder);
    beginResetModel();
    releaseOnWorker(std::exchange(m_shown, std::move(fresh)));
    m_order = std::move(order);
    endResetModel();
}

void TeacherTableModel::sort(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    // A table still waiting for its sort is sorted afresh; the one on screen from its order now.
    if (m_latest != m_shown) {
        startSort(m_latest, {});
        return;
    }
    if (m_shown->rows.size() >= sortOnWorkerFrom) {
        startSort(m_shown, m_order);
        return;
    }
    delete m_sorting;
    Sorted sorted;
    sorted.order = sortedRows(*m_shown, column, order, m_order);
    sorted.position.resize(sorted.order.size());
    for (std::size_t i = 0; i < sorted.order.size(); ++i)
        sorted.position[static_cast<std::size_t>(sorted.order[i])] = static_cast<int>(i);
    applySort(m_shown, std::move(sorted));
}

void TeacherTableModel::startSort(std::shared_ptr<const ShownTable> table, std::vector<int> from) {
    delete m_sorting;
    auto* watcher = new QFutureWatcher<std::shared_ptr<Sorted>>(this);
    m_sorting = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, table] {
        watcher->deleteLater();
        if (m_sorting != watcher) return;
        m_sorting = nullptr;
        applySort(table, std::move(*watcher->result()));
    });
    watcher->setFuture(QtConcurrent::run(
        [table, from = std::move(from), column = m_sortColumn, order = m_sortOrder]() mutable {
            auto sorted = std::make_shared<Sorted>();
            sorted->order = sortedRows(*table, column, order, std::move(from));
            sorted->position.resize(sorted->order.size());
            for (std::size_t i = 0; i < sorted->order.size(); ++i)
                sorted->position[static_cast<std::size_t>(sorted->order[i])] = static_cast<int>(i);
            return sorted;
        }));
}

void TeacherTableModel::applySort(const std::shared_ptr<const ShownTable>& table, Sorted sorted) {
    if (table != m_shown) {
        beginResetModel();
        releaseOnWorker(std::exchange(m_shown, table));
        m_order = std::move(sorted.order);
        endResetModel();
        return;
    }
    // The same rows in another order: what was chosen stays chosen.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const auto row = static_cast<std::size_t>(tableRow(index.row()));
        after.push_back(row < sorted.position.size() ? this->index(sorted.position[row], index.column())
                                                     : QModelIndex());
    }
    m_order = std::move(sorted.order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

}

int TeacherTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown->rows.size());
}

int TeacherTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown->header.size());
}

QVariant TeacherTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(tableRow(index.row()));
    const auto column = index.column();
    if (row >= m_shown->rows.size() || column >= m_shown->rows[row].size()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_shown->rows[row][column];
    if (role == Qt::UserRole) return m_shown->sortKeys[row][static_cast<std::size_t>(column)];
    return {};
}

QVariant TeacherTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section < m_shown->header.size() ? m_shown->header[section] : QVariant();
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

void StudentSearchModel::sort(int column, Qt::SortOrder order) {
    // The source sorts, off the window thread when it is long; this model follows its order.
    if (auto* table = dynamic_cast<TeacherTableModel*>(sourceModel())) {
        table->sort(column, order);
        return;
    }
    QSortFilterProxyModel::sort(column, order);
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
