#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace trigtest {

// Paints a table's cells as the style does, with each text laid out once: the teacher's tables
// repeat a few dozen logins, names, grades and dates, and laying a screenful of them out again
// on every paint takes most of a frame. A cell that is more than one line of text at the left,
// that does not fit, or that has the focus, is painted by the style alone.
class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QFont m_font;
    mutable QHash<QString, QStaticText> m_texts;
};

}  // namespace trigtest
