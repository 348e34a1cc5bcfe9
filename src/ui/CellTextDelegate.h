#pragma once

#include <QFont>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

namespace trigtest {

// Paints a table's cells as the style does, with each text laid out once: the teacher's tables
// repeat a few dozen logins, names, grades and dates, and laying a screenful of them out again
// on every paint takes most of a frame. (With Windows' fonts a line may sit a pixel off where
// the style would put it.) A cell that is more than one line of text at the left, that does not
// fit, or that has the focus, is painted by the style alone.
class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QTextLayout& laidOut(const QString& text, const QFont& font) const;

    mutable QFont m_font;
    mutable std::unordered_map<QString, std::unique_ptr<QTextLayout>> m_texts;
};

}  // namespace trigtest
