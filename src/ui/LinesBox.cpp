#include "ui/LinesBox.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace trigtest {

LinesBox::LinesBox(QWidget* parent) : QTableView(parent) {
    setModel(&m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the box, as it leaves a list; a table would keep it moving from cell to cell.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    fitRows();
    fitColumn();
}

void LinesBox::append(const QStringList& lines) {
    if (lines.isEmpty()) return;
    // A line's width is measured only when it is the longest of its addition: the lines of
    // one addition are alike (a heading and grades), and measuring all would cost the frame.
    qsizetype longest = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].size() > lines[longest].size()) longest = i;
    }
    const QFontMetrics metrics = fontMetrics();
    m_widest = std::max({m_widest, metrics.horizontalAdvance(lines.front()),
                         metrics.horizontalAdvance(lines[longest])});
    m_model.append(lines);
    fitColumn();
    scrollToBottom();
}

void LinesBox::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumn();
}

void LinesBox::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitRows();
        fitColumn();
    }
}

void LinesBox::fitRows() {
    // The height a list gives a line of text in this style and font.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = QStringLiteral("Ag");
    option.features |= QStyleOptionViewItem::HasDisplay;
    const int height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    if (height > 0 && height != verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(height);
}

void LinesBox::fitColumn() {
    // As wide as the box, or as the widest line with the margins a list gives it.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int width = std::max(viewport()->width(), m_widest + margins);
    if (horizontalHeader()->count() > 0 && columnWidth(0) != width) setColumnWidth(0, width);
    if (horizontalHeader()->defaultSectionSize() != width) horizontalHeader()->setDefaultSectionSize(width);
}

int LinesBox::Model::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int LinesBox::Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant LinesBox::Model::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) return {};
    const auto part = static_cast<std::size_t>(
        std::upper_bound(m_firstRows.begin(), m_firstRows.end(), index.row()) - m_firstRows.begin() - 1);
    return m_parts[part].at(index.row() - m_firstRows[part]);
}

Qt::ItemFlags LinesBox::Model::flags(const QModelIndex&) const { return Qt::ItemIsEnabled; }

void LinesBox::Model::append(const QStringList& lines) {
    beginInsertRows({}, m_rows, m_rows + static_cast<int>(lines.size()) - 1);
    m_parts.push_back(lines);
    m_firstRows.push_back(m_rows);
    m_rows += static_cast<int>(lines.size());
    m_joinedFresh = false;
    endInsertRows();
}

const QStringList& LinesBox::Model::lines() const {
    if (!m_joinedFresh) {
        m_joined.clear();
        m_joined.reserve(m_rows);
        for (const QStringList& part : m_parts) m_joined += part;
        m_joinedFresh = true;
    }
    return m_joined;
}

}  // namespace trigtest
