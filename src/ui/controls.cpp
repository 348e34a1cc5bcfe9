/*
 * A push button draws its own caption, wrapped and, if need be, in a smaller font. On each paint
 * the style first draws the button without text, then the caption goes over it in the area and
 * font worked out afresh from the current size and text.
 */
#include "ui/controls.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace trigtest {

QRect WrappingButton::captionArea() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int bevel = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return rect().adjusted(bevel, bevel, -bevel, -bevel);
}

QFont WrappingButton::captionFont() const {
    const QRect area = captionArea();
    QFont fitted = font();
    constexpr double smallest = 6.0;
    // Shrinks by a quarter point at a time, such as 8.25 to 8.0, and stops at 6 even if the
    // caption still overflows. A font set in pixels reports a point size of -1 and is left as it
    // is.
    while (fitted.pointSizeF() > smallest) {
        const QRect needed = QFontMetrics(fitted, this).boundingRect(area, captionFlags, text());
        if (area.contains(needed)) break;
        fitted.setPointSizeF(std::max(smallest, fitted.pointSizeF() - 0.25));
    }
    return fitted;
}

void WrappingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Otherwise the style would draw the caption too, unwrapped, beneath ours.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setFont(captionFont());
    painter.drawItemText(captionArea(), captionFlags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

}  // namespace trigtest
