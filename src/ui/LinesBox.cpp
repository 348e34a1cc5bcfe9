#include "ui/LinesBox.h"

namespace trigtest {

LinesBox::LinesBox(QWidget* parent) : QListView(parent) {
    setModel(&m_model);
    // Every line is one row of the same height, so the view lays out none it does not show.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

void LinesBox::append(const QStringList& lines) {
    if (lines.isEmpty()) return;
    m_model.append(lines);
    scrollToBottom();
}

int LinesBox::Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LinesBox::Model::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_lines.size()) return {};
    return m_lines.at(index.row());
}

Qt::ItemFlags LinesBox::Model::flags(const QModelIndex&) const { return Qt::ItemIsEnabled; }

void LinesBox::Model::append(const QStringList& lines) {
    const int first = static_cast<int>(m_lines.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    m_lines += lines;
    endInsertRows();
}

}  // namespace trigtest
