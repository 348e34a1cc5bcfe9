/*
 * Lays a second view over a table's left edge and keeps the two in step. Both share one model and
 * one selection model, while signals pass row scroll, column widths and the sort indicator between
 * them. follow() works out from the header texts how many leading columns stand still, then
 * place() sets the geometry. Model resets, header changes and column insertions or removals run
 * both; a resize or show of the table runs place() alone. The table must have its model before
 * this view is made.
 */
#include "ui/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include "ui/CellTextDelegate.h"

namespace trigtest {

FrozenColumns::FrozenColumns(QTableView* table, QStringList names)
    : QTableView(table), m_table(table), m_names(std::move(names)) {
    setObjectName(table->objectName() + "Frozen");
    setAccessibleName("Закреплённые столбцы");
    setAccessibleDescription("Логин и имя ученика, видные при прокрутке таблицы вбок; сама таблица — рядом");
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new CellTextDelegate(this));
    setModel(table->model());
    // Has to follow setModel(), which gives a view a new selection model of its own.
    setSelectionModel(table->selectionModel());
    setSelectionBehavior(table->selectionBehavior());
    setSelectionMode(table->selectionMode());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(table->alternatingRowColors());
    setWordWrap(table->wordWrap());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(table->verticalScrollMode());
    verticalHeader()->setVisible(table->verticalHeader()->isVisible());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is copied once, here: rows line up across the two views while the table keeps
    // this one height for them.
    verticalHeader()->setDefaultSectionSize(table->verticalHeader()->defaultSectionSize());
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    table->viewport()->stackUnder(this);

    // One scroll of the rows for both; the widths and the sort are the table's.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, table->verticalScrollBar(), &QAbstractSlider::setValue);
    // The two connections do not chase each other: setValue() with the value already held emits
    // nothing.
    connect(table->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column < m_count) {
            setColumnWidth(column, width);
            place();
        }
    });
    connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { horizontalHeader()->setSortIndicator(column, order); });
    // The table's header holds the sort in force, so it decides the direction: a column sorted
    // ascending turns descending, and a click on another column starts ascending.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QHeaderView* header = m_table->horizontalHeader();
        const bool again = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder;
        m_table->sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    // The row clicked here is chosen in the table, which takes the keyboard.
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        // At the first column the table shows beside this part: it is not scrolled back sideways.
        const int beside = m_table->columnAt(width() + 1);
        // The table's viewport begins where this view does, so with a width of 200 the column at x
        // = 201 is the first one past the edge. columnAt() gives -1 when no column is there, and
        // the clicked cell itself is used.
        m_table->setCurrentIndex(beside >= 0 ? index.siblingAtColumn(beside) : index);
        m_table->setFocus(Qt::MouseFocusReason);
    });
    QAbstractItemModel* shown = table->model();
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { follow(); });
    connect(shown, &QAbstractItemModel::headerDataChanged, this, [this] { follow(); });
    connect(shown, &QAbstractItemModel::columnsInserted, this, [this] { follow(); });
    connect(shown, &QAbstractItemModel::columnsRemoved, this, [this] { follow(); });
    connect(shown, &QAbstractItemModel::layoutChanged, this, [this] { verticalScrollBar()->setValue(m_table->verticalScrollBar()->value()); });
    table->installEventFilter(this);
    // The viewport is watched too, since it changes size without the table when a scroll bar comes
    // or goes.
    table->viewport()->installEventFilter(this);
    follow();
}

// Counts up to the last header that matches a name, so unnamed columns in between are frozen as
// well: headers A, B, C, D with the names A and C give 3. With no match the count is 0 and the
// view hides.
void FrozenColumns::follow() {
    const QAbstractItemModel* shown = model();
    m_count = 0;
    for (int column = 0; column < shown->columnCount(); ++column) {
        if (m_names.contains(shown->headerData(column, Qt::Horizontal).toString())) m_count = column + 1;
    }
    for (int column = 0; column < shown->columnCount(); ++column) {
        setColumnHidden(column, column >= m_count);
        if (column < m_count) setColumnWidth(column, m_table->columnWidth(column));
    }
    horizontalHeader()->setSortIndicator(m_table->horizontalHeader()->sortIndicatorSection(),
                                         m_table->horizontalHeader()->sortIndicatorOrder());
    setVisible(m_count > 0 && shown->columnCount() > 0);
    place();
}

// Sums the table's column widths, then caps them. A viewport 400 wide allows max(200, 280) = 280
// pixels; one 200 wide allows max(100, 80) = 100.
void FrozenColumns::place() {
    int width = 0;
    for (int column = 0; column < m_count; ++column) width += m_table->columnWidth(column);
    const int frame = m_table->frameWidth();
    const int left = frame + (m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0);
    // A narrow table still shows something of the scrolled columns beside the frozen ones.
    width = std::min(width, std::max(m_table->viewport()->width() / 2, m_table->viewport()->width() - 120));
    // The height covers the table's header and its rows but not its horizontal scroll bar, which
    // stays within reach.
    setGeometry(left, frame, width, m_table->viewport()->height() + m_table->horizontalHeader()->height());
    // A new height changes the scroll range, so the row position is taken from the table again.
    verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
    return QTableView::eventFilter(watched, event);
}

}  // namespace trigtest
