/*
 * Paints the program's pictures in code: two window backgrounds and the window icon. Both
 * backgrounds go through one helper that lays down a gradient, a grid, a middle line and a sine
 * curve in that order, each over the one before; the callers differ only in size, colours and
 * wave. The icon is drawn separately, on a scale that follows its size. Nothing is cached, so each
 * call paints anew.
 */
#include "ui/artwork.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <cmath>
#include <numbers>

namespace trigtest {

namespace {

// Both ends are included, and QRect's right() is left + width - 1. For a width of 401 and a step
// of 20 the last line falls on x = 400, the final column. The step must be positive, or the loops
// do not end.
void paintGrid(QPainter& painter, const QRect& area, int step, const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    for (int x = area.left(); x <= area.right(); x += step) painter.drawLine(x, area.top(), x, area.bottom());
    for (int y = area.top(); y <= area.bottom(); y += step) painter.drawLine(area.left(), y, area.right(), y);
}

// y = middle - amplitude * sin(2π x / period + phase), across the whole width.
QPainterPath wave(int width, double middle, double amplitude, double period, double phase) {
    QPainterPath path;
    for (int x = 0; x <= width; ++x) {
        // The sine is subtracted because y grows downwards on screen; a positive value then rises
        // above the middle.
        const double y = middle - amplitude * std::sin(2 * std::numbers::pi * x / period + phase);
        if (x == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

QImage background(QSize size, qreal devicePixelRatio, const QColor& top, const QColor& bottom,
                  const QColor& grid, const QColor& curve, double amplitude, double period, double phase) {
    // Rounded up so that a fractional ratio loses no edge: 700 by 182 at 1.25 is 875 by 227.5,
    // stored as 875 by 228.
    QImage image(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio),
                 QImage::Format_RGB32);
    // The painter then works in pixels and draws each line at the full resolution.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    const QRect area(QPoint(0, 0), size);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
    paintGrid(painter, area, 20, grid);
    // Switched on only after the grid, whose straight one-unit lines need no smoothing; the curve
    // does.
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = size.height() / 2.0;
    painter.setPen(QPen(grid.darker(115), 1.5));
    painter.drawLine(QPointF(0, middle), QPointF(size.width(), middle));
    painter.setPen(QPen(curve, 2.5));
    painter.drawPath(wave(size.width(), middle, amplitude, period, phase));
    return image;
}

}  // namespace

QImage loginBackground(qreal devicePixelRatio) {
    // The period of 400 over a width of 700 shows one and three quarter waves, between y = 31 and
    // y = 151.
    return background(QSize(700, 182), devicePixelRatio, QColor(232, 240, 252), QColor(212, 226, 246),
                      QColor(200, 214, 236), QColor(168, 190, 228), 60, 400, 0);
}

QImage registrationBackground(qreal devicePixelRatio) {
    // A phase of a quarter turn makes the sine a cosine, so the curve enters at its crest, 110
    // above the middle.
    return background(QSize(401, 449), devicePixelRatio, QColor(246, 248, 232), QColor(226, 238, 218),
                      QColor(214, 226, 204), QColor(180, 206, 170), 110, 380, std::numbers::pi / 2);
}

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the corners outside the rounded square are never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lengths are given for a 96 pixel icon and scaled: at 48 pixels s is 0.5 and the curve's pen
    // 3 pixels wide.
    const double s = size / 96.0;
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, QColor(58, 110, 200));
    gradient.setColorAt(1, QColor(24, 60, 140));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(2 * s, 2 * s, size - 4 * s, size - 4 * s), 16 * s, 16 * s);

    const double middle = size / 2.0;
    painter.setPen(QPen(QColor(255, 255, 255, 110), 2 * s));
    painter.drawLine(QPointF(10 * s, middle), QPointF(size - 10 * s, middle));
    painter.drawLine(QPointF(16 * s, 12 * s), QPointF(16 * s, size - 12 * s));

    QPainterPath path;
    const double left = 12 * s;
    const double width = size - 24 * s;
    // One full period in 200 steps. At size 96 it starts at (12, 48), peaks at (30, 22) and dips
    // to (66, 74).
    for (int i = 0; i <= 200; ++i) {
        const double t = i / 200.0;
        const QPointF point(left + t * width, middle - 26 * s * std::sin(2 * std::numbers::pi * t));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    // The gradient brush is still set, and drawPath would fill the area under the curve with it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 214, 64), 6 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    return image;
}

QIcon windowIcon() {
    QIcon icon;
    // Two sizes let Qt choose the closer one instead of scaling a single picture. QPixmap needs
    // the application object to exist first.
    for (int size : {48, 96}) icon.addPixmap(QPixmap::fromImage(iconImage(size)));
    return icon;
}

}  // namespace trigtest
