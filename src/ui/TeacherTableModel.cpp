#include "ui/TeacherTableModel.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <numeric>
#include <utility>

namespace trigtest {

namespace {

// What a cell sorts by: numbers (dates as numbers too) before texts, and blank cells after
// both whichever way the column is sorted, so that an empty index never falls among the numbers.
struct SortKey {
    enum Kind : unsigned char { Number, Text, Blank };
    Kind kind = Blank;
    double number = 0;
    const QString* text = nullptr;
};

SortKey sortKeyOf(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::LongLong:
            return {SortKey::Number, static_cast<double>(*static_cast<const qlonglong*>(value.constData())), nullptr};
        case QMetaType::Double:
            return {SortKey::Number, *static_cast<const double*>(value.constData()), nullptr};
        case QMetaType::QString: {
            const auto* text = static_cast<const QString*>(value.constData());
            if (text->trimmed().isEmpty()) return {};
            return {SortKey::Text, 0, text};
        }
        case QMetaType::UnknownType:
            return {};
        default:
            return {SortKey::Number, value.toDouble(), nullptr};
    }
}

// "09:05" as minutes of the day; -1 for any other text.
int minutesOf(const QString& clock) {
    if (clock.size() != 5 || clock[2] != ':') return -1;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = clock.left(2).toInt(&hoursOk);
    const int minutes = clock.mid(3).toInt(&minutesOk);
    return hoursOk && minutesOk ? hours * 60 + minutes : -1;
}

// Tables outlive their models on a worker: a hundred thousand rows take longer than a frame to free.
void releaseOnWorker(std::shared_ptr<const ShownTable> table) {
    if (table && table->rowCount() > 0)
        QThreadPool::globalInstance()->start([table = std::move(table)]() mutable { table.reset(); });
}

// A text as the search compares it: case folded, and "ё" as "е", which most names are typed with.
QString searchForm(const QString& text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435));
    return folded;
}

// Whether a row holds the search text in one of the columns searched, in any case: what a
// QSortFilterProxyModel filtering on the shown texts of those columns keeps. Each text is
// looked at once (`known`: 0 not yet, 1 holds it, 2 does not).
bool holds(const ShownTable& table, std::size_t row, const QList<int>& columns, const QString& search,
           std::vector<unsigned char>& known) {
    for (const int column : columns) {
        if (column < 0 || column >= table.header.size()) continue;
        const std::uint32_t text = table.textNumber(row, column);
        if (known[text] == 0) known[text] = searchForm(table.textAt(text)).contains(search) ? 1 : 2;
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
    std::vector<SortKey> keys(table.rowCount());
    if (column < table.header.size()) {
        // A day sorts with its time: the results' "Дата" by "Время" beside it.
        const int clockColumn = table.header[column] == QStringLiteral("Дата")
                                    ? static_cast<int>(table.header.indexOf(QStringLiteral("Время")))
                                    : -1;
        for (std::size_t row = 0; row < keys.size(); ++row) {
            keys[row] = sortKeyOf(table.sortKey(row, column));
            if (clockColumn >= 0 && keys[row].kind == SortKey::Number)
                keys[row].number += std::max(0, minutesOf(table.text(row, clockColumn)));
        }
    }
    const auto less = [&keys](int a, int b) {
        const SortKey& left = keys[static_cast<std::size_t>(a)];
        const SortKey& right = keys[static_cast<std::size_t>(b)];
        if (left.kind != right.kind) return left.kind < right.kind;
        if (left.kind == SortKey::Number) return left.number < right.number;
        if (left.kind == SortKey::Text) return left.text->compare(*right.text) < 0;
        return false;
    };
    if (order == Qt::AscendingOrder) {
        std::stable_sort(from.begin(), from.end(), less);
    } else {
        // Reversed, but the blank cells stay last.
        std::stable_sort(from.begin(), from.end(), [&keys, &less](int a, int b) {
            const bool blankA = keys[static_cast<std::size_t>(a)].kind == SortKey::Blank;
            const bool blankB = keys[static_cast<std::size_t>(b)].kind == SortKey::Blank;
            if (blankA != blankB) return blankB;
            return less(b, a);
        });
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
    const QString search = searchForm(text.trimmed());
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
