#include "ui/teacherCharts.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "common/quizShape.h"

namespace trigtest {

namespace {

constexpr double titleHeightFactor = 1.8;

QRectF titleArea(const QRectF& area, const QFontMetricsF& metrics) {
    return {area.left(), area.top(), area.width(), metrics.height() * titleHeightFactor};
}

void paintFrame(QPainter& painter, const QRectF& area, const QString& title, const QPalette& palette) {
    painter.fillRect(area, palette.base());
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(titleArea(area, QFontMetricsF(bold)), Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
}

void paintEmpty(QPainter& painter, const QRectF& plot, const QString& text, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::PlaceholderText));
    painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace

QColor gradeColour(int grade) {
    switch (grade) {
        case highestGrade:
            return {46, 125, 50};
        case highestGrade - 1:
            return {21, 101, 192};
        case highestGrade - 2:
            return {239, 108, 0};
        default:
            return {198, 40, 40};
    }
}

Chart::Chart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void Chart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChart(painter, rect());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void Chart::present(const QString& title, const QStringList& spoken, const QString& emptyText) {
    setAccessibleName(title);
    setAccessibleDescription(spoken.isEmpty() ? emptyText : spoken.join("; "));
    update();
}

BarChart::BarChart(QWidget* parent) : Chart(parent) {}

void BarChart::setBars(const QString& title, const QList<Bar>& bars, double maximum,
                       const QString& emptyText) {
    m_title = title;
    m_bars = bars;
    m_maximum = maximum > 0 ? maximum : 1;
    m_emptyText = emptyText;
    QStringList spoken;
    for (const Bar& bar : bars) spoken << bar.label + ": " + bar.valueText;
    present(title, spoken, emptyText);
}

void BarChart::paintChart(QPainter& painter, const QRectF& area) const {
    paintFrame(painter, area, m_title, palette());
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    const QRectF plot = area.adjusted(line, line * titleHeightFactor + line, -line, -line * 1.6);
    if (m_bars.isEmpty() || plot.width() <= 0 || plot.height() <= 0) {
        paintEmpty(painter, plot, m_emptyText, palette());
        return;
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    const double slot = plot.width() / static_cast<double>(m_bars.size());
    const double barWidth = std::max(2.0, slot * 0.62);
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const Bar& bar = m_bars[i];
        const double share = std::clamp(bar.value / m_maximum, 0.0, 1.0);
        const double x = plot.left() + slot * static_cast<double>(i) + (slot - barWidth) / 2;
        const QRectF rectangle(x, plot.bottom() - plot.height() * share, barWidth, plot.height() * share);
        painter.fillRect(rectangle, bar.colour.isValid() ? bar.colour : palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(x - slot, rectangle.top() - line * 1.1, barWidth + 2 * slot, line),
                         Qt::AlignHCenter | Qt::AlignBottom, bar.valueText);
        painter.drawText(QRectF(x - slot, plot.bottom() + line * 0.2, barWidth + 2 * slot, line),
                         Qt::AlignHCenter | Qt::AlignTop, bar.label);
    }
}

AttemptsChart::AttemptsChart(QWidget* parent) : Chart(parent) {}

void AttemptsChart::setAttempts(const QString& title, const QList<Point>& points, const QString& emptyText) {
    m_title = title;
    m_points = points;
    m_emptyText = emptyText;
    QStringList spoken;
    for (const Point& point : points)
        spoken << QString("%1: верно %2 из %3, оценка %4")
                      .arg(point.when)
                      .arg(point.score)
                      .arg(highestScore)
                      .arg(point.grade);
    present(title, spoken, emptyText);
}

void AttemptsChart::paintChart(QPainter& painter, const QRectF& area) const {
    paintFrame(painter, area, m_title, palette());
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    const double axisWidth = metrics.horizontalAdvance(QString::number(highestScore)) + line * 0.6;
    // The first and last dates stand centred under their points, inside the chart.
    const double labelWidth = metrics.horizontalAdvance("00.00.0000") + line;
    const double side = std::max(line + axisWidth, labelWidth / 2);
    const QRectF plot =
        area.adjusted(side, line * titleHeightFactor + line * 0.5, -labelWidth / 2, -line * 1.6);
    if (m_points.isEmpty() || plot.width() <= 0 || plot.height() <= 0) {
        paintEmpty(painter, plot, m_emptyText, palette());
        return;
    }
    const auto yOf = [&](int score) {
        return plot.bottom() -
               plot.height() * (score - lowestScore) / static_cast<double>(highestScore - lowestScore);
    };
    painter.setPen(palette().color(QPalette::Mid));
    for (const int score : {lowestScore, highestScore}) {
        painter.drawLine(QPointF(plot.left(), yOf(score)), QPointF(plot.right(), yOf(score)));
        painter.drawText(QRectF(plot.left() - axisWidth - line * 0.3, yOf(score) - line / 2, axisWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(score));
    }
    const qsizetype count = m_points.size();
    const double step = count > 1 ? plot.width() / static_cast<double>(count - 1) : 0;
    const auto xOf = [&](qsizetype i) {
        return count > 1 ? plot.left() + step * static_cast<double>(i) : plot.center().x();
    };
    QPainterPath path;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF at(xOf(i), yOf(m_points[i].score));
        if (i == 0) {
            path.moveTo(at);
        } else {
            path.lineTo(at);
        }
    }
    painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
    painter.drawPath(path);
    // Dates under the points, as many as fit side by side.
    const qsizetype every =
        step > 0 ? std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(labelWidth / step))) : 1;
    for (qsizetype i = 0; i < count; ++i) {
        const Point& point = m_points[i];
        const QPointF at(xOf(i), yOf(point.score));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradeColour(point.grade));
        painter.drawEllipse(at, line * 0.3, line * 0.3);
        if (i % every == 0 || (i == count - 1 && (count - 1) % every >= every / 2 + 1) || every == 1) {
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(QRectF(at.x() - labelWidth / 2, plot.bottom() + line * 0.2, labelWidth, line),
                             Qt::AlignHCenter | Qt::AlignTop, point.when.left(10));
        }
    }
    painter.setBrush(Qt::NoBrush);
}

}  // namespace trigtest
