#include "ui/CellTextDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <utility>

namespace trigtest {

namespace {

// Texts kept laid out; past this many (a table of unique texts) they are laid out afresh.
constexpr std::size_t keptTexts = 2048;

}  // namespace

const QTextLayout& CellTextDelegate::laidOut(const QString& text, const QFont& font) const {
    if (font != m_font || m_texts.size() >= keptTexts) {
        m_texts.clear();
        m_font = font;
    }
    std::unique_ptr<QTextLayout>& laid = m_texts[text];
    if (!laid) {
        // One line, laid out as the style lays out a cell's text.
        laid = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        laid->setTextOption(option);
        laid->beginLayout();
        QTextLine line = laid->createLine();
        if (line.isValid()) {
            // Wide enough never to break; the text stays at the left.
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, 0));
        }
        laid->endLayout();
    }
    return *laid;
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
    const QTextLayout& text = laidOut(opt.text, opt.font);
    const QSizeF size = text.boundingRect().size();
    if (text.lineCount() != 1 || text.lineAt(0).naturalTextWidth() > textRect.width() ||
        qRound(size.height()) > textRect.height()) {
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
    // Centred as the style centres the lines it lays out.
    const int top = textRect.top() + (textRect.height() - qRound(size.height())) / 2;
    text.draw(painter, QPointF(textRect.left(), top));
    painter->restore();
}

}  // namespace trigtest
