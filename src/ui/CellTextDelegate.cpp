#include "ui/CellTextDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <utility>

namespace trigtest {

namespace {

// Texts kept laid out; past this many (a table of unique texts) they are laid out afresh.
constexpr qsizetype keptTexts = 4096;

}  // namespace

const QStaticText& CellTextDelegate::laidOut(const QString& text, const QFont& font) const {
    if (font != m_font || m_texts.size() >= keptTexts) {
        m_texts.clear();
        m_font = font;
    }
    auto found = m_texts.find(text);
    if (found == m_texts.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        found = m_texts.insert(text, laid);
    }
    return *found;
}

void CellTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    constexpr auto notPlain = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                              QStyleOptionViewItem::HasDecoration;
    const bool plain = !opt.text.isEmpty() && !(opt.features & notPlain) &&
                       opt.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) &&
                       opt.direction == Qt::LeftToRight &&
                       !(opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)) &&
                       !opt.text.contains(QChar::LineSeparator);
    if (!plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The text within the cell's margins, as the style places it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& text = laidOut(opt.text, opt.font);
    const QSizeF size = text.size();
    if (size.width() > textRect.width() || size.height() > textRect.height()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The background and the selection as the style paints them; the text on top.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->save();
    painter->setPen(opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    const int top = textRect.top() + (textRect.height() - qCeil(size.height())) / 2;
    painter->drawStaticText(QPointF(textRect.left(), top), text);
    painter->restore();
}

}  // namespace trigtest
