#include "ui/StatusLinesView.h"

#include <QFontMetrics>
#include <QPainter>

namespace trigtest {

StatusLinesView::StatusLinesView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void StatusLinesView::clear() {
    m_lines.clear();
    update();
    setAccessibleDescription(QString());
}

void StatusLinesView::append(const QStringList& lines) {
    m_lines += lines;
    update();
    // Painted lines are invisible to a screen reader; it reads them here.
    setAccessibleDescription(m_lines.join(QLatin1Char('\n')));
}

void StatusLinesView::paintEvent(QPaintEvent*) {
    if (m_lines.isEmpty()) return;
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // A tight step: the login window's lines are short capitals, and the strip free of
    // controls holds two of them this way.
    const int step = metrics.ascent() + 1;
    const int total = step * static_cast<int>(m_lines.size());
    int y = total > height() ? height() - total : 0;
    painter.setPen(palette().color(QPalette::WindowText));
    for (const QString& line : m_lines) {
        if (!line.isEmpty() && y + step > 0) {
            painter.fillRect(QRect(0, y, metrics.horizontalAdvance(line) + 6, step),
                             QColor(255, 255, 255, 200));
            painter.drawText(3, y + metrics.ascent(), line);
        }
        y += step;
    }
}

}  // namespace trigtest
