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
    if (table && table->rowCount() > 0)
        QThreadPool::globalInstance()->start([table = std::move(table)]() mutable { table.reset(); });
}

// Whether a row holds the search text in one of the columns searched, in any case: what a
// QSortFilterProxyModel filtering on the shown texts of those columns keeps. Each text is
// looked at once (`known`: 0 not yet, 1 holds it, 2 does not).
bool holds(const ShownTable& table, std::size_t row, const QList<int>& columns, const QString& search,
           std::vector<unsigned char>& known) {
    for (const int column : columns) {
        if (column < 0 || column >= table.header.size()) continue;
        const std::uint32_t text = table.textNumber(row, column);
        if (known[text] == 0) known[text] = table.textAt(text).contains(search, Qt::CaseInsensitive) ? 1 : 2;
        if (known[text] == 1) return true;
    }
    return false;
}

const std::shared_ptr<const ShownTable>& emptyTable() {
    static const auto empty = std::make_shared<const ShownTable>();
    return empty;
}

}  // namespace

std::vector<int> sortedRows(const ShownTable& table, int column, Qt::SortOrder order, std::vector<int> from) {
    if (from.empty()) {
        from.resize(table.rowCount());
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
    std::vector<Key> keys(table.rowCount(), Key{&missing, QMetaType::UnknownType});
    if (column < table.header.size()) {
        for (std::size_t row = 0; row < keys.size(); ++row) {
            const QVariant& value = table.sortKey(row, column);
            keys[row] = {&value, value.userType()};
        }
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

struct TeacherTableModel::Arranged {
    std::vector<int> order;     // every row, sorted; empty: as recorded
    bool searched = false;      // whether only the matching rows are shown
    std::vector<int> matching;  // shown row to table row, when searched
    std::vector<int> position;  // table row to shown row, -1 where not shown; empty: not asked for
    bool dropped = false;       // replaced before it was made: nothing to show
};

TeacherTableModel::TeacherTableModel(QObject* parent, QList<int> searchedColumns)
    : QAbstractTableModel(parent),
      m_columns(std::move(searchedColumns)),
      m_shown(emptyTable()),
      m_latest(m_shown) {}

TeacherTableModel::~TeacherTableModel() {
    if (m_dropped) m_dropped->store(true);
    releaseOnWorker(std::move(m_shown));
    releaseOnWorker(std::move(m_latest));
}

void TeacherTableModel::setTable(ShownTable table) {
    m_latest = std::make_shared<const ShownTable>(std::move(table));
    arrange();
}

void TeacherTableModel::setSearch(const QString& text) {
    const QString search = text.trimmed();
    if (search == m_search) return;
    m_search = search;
    arrange();
}

void TeacherTableModel::sort(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    m_resort = true;
    arrange();
}

// Makes the rows to show from what was asked last (the table, its sort, the search) and shows
// them: at once for a short table, else from a worker. Whatever was being made is dropped, and
// made again here as part of this.
void TeacherTableModel::arrange() {
    delete m_working;
    if (m_dropped) m_dropped->store(true);
    m_dropped.reset();

    const std::shared_ptr<const ShownTable> table = m_latest;
    const bool fresh = table != m_shown;
    // A new table is sorted from the order recorded, the one on screen from its order now.
    std::vector<int> from = fresh ? std::vector<int>() : m_order;
    const bool sortIt = fresh || m_resort;
    if (sortIt && m_sortColumn < 0) from.clear();
    auto make = [table, from = std::move(from), sortIt, column = m_sortColumn, order = m_sortOrder,
                 columns = m_columns, search = m_search,
                 mapped = !fresh](const std::atomic<bool>* dropped) mutable {
        Arranged arranged;
        arranged.order = sortIt && column >= 0 ? sortedRows(*table, column, order, std::move(from)) : std::move(from);
        const std::size_t rows = table->rowCount();
        const auto tableRowAt = [&arranged](std::size_t i) {
            return arranged.order.empty() ? static_cast<int>(i) : arranged.order[i];
        };
        if (!search.isEmpty()) {
            arranged.searched = true;
            std::vector<unsigned char> known(table->textCount(), 0);
            for (std::size_t i = 0; i < rows; ++i) {
                if (dropped && i % 4096 == 0 && dropped->load(std::memory_order_relaxed)) {
                    arranged.dropped = true;
                    return arranged;
                }
                const int row = tableRowAt(i);
                if (holds(*table, static_cast<std::size_t>(row), columns, search, known))
                    arranged.matching.push_back(row);
            }
        }
        // Where each row goes, for the rows chosen on screen: only the same table keeps them.
        if (mapped) {
            arranged.position.assign(rows, -1);
            if (arranged.searched) {
                for (std::size_t i = 0; i < arranged.matching.size(); ++i)
                    arranged.position[static_cast<std::size_t>(arranged.matching[i])] = static_cast<int>(i);
            } else {
                for (std::size_t i = 0; i < rows; ++i)
                    arranged.position[static_cast<std::size_t>(tableRowAt(i))] = static_cast<int>(i);
            }
        }
        return arranged;
    };

    // A new table, neither sorted nor searched, is shown as it is.
    const bool nothingToDo = fresh && m_sortColumn < 0 && m_search.isEmpty();
    if (nothingToDo || table->rowCount() < sortOnWorkerFrom) {
        apply(table, make(nullptr));
        return;
    }

    auto dropped = std::make_shared<std::atomic<bool>>(false);
    m_dropped = dropped;
    auto* watcher = new QFutureWatcher<std::shared_ptr<Arranged>>(this);
    m_working = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, table] {
        watcher->deleteLater();
        if (m_working != watcher) return;
        m_working = nullptr;
        m_dropped.reset();
        apply(table, std::move(*watcher->result()));
    });
    watcher->setFuture(QtConcurrent::run([make = std::move(make), dropped]() mutable {
        return std::make_shared<Arranged>(make(dropped.get()));
    }));
}

void TeacherTableModel::apply(const std::shared_ptr<const ShownTable>& table, Arranged arranged) {
    if (arranged.dropped) return;
    m_resort = false;
    if (table != m_shown) {
        beginResetModel();
        releaseOnWorker(std::exchange(m_shown, table));
        m_order = std::move(arranged.order);
        m_matching = std::move(arranged.matching);
        m_searched = arranged.searched;
        endResetModel();
        return;
    }
    // The same rows in another order, or fewer or more of them: what was chosen stays chosen
    // while it is shown.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const auto row = static_cast<std::size_t>(tableRow(index.row()));
        const int shownRow = row < arranged.position.size() ? arranged.position[row] : -1;
        // Made directly: index() would check the row against the rows shown before.
        after.push_back(shownRow >= 0 ? createIndex(shownRow, index.column()) : QModelIndex());
    }
    m_order = std::move(arranged.order);
    m_matching = std::move(arranged.matching);
    m_searched = arranged.searched;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TeacherTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(m_searched ? m_matching.size() : m_shown->rowCount());
}

int TeacherTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown->header.size());
}

QVariant TeacherTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(tableRow(index.row()));
    const auto column = index.column();
    if (row >= m_shown->rowCount() || column >= m_shown->header.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_shown->text(row, column);
    if (role == Qt::UserRole) return m_shown->sortKey(row, column);
    return {};
}

QVariant TeacherTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section < m_shown->header.size() ? m_shown->header[section] : QVariant();
    return section + 1;
}

}  // namespace trigtest
