/*
 * Paints two charts, bars and a line of attempts over time, into whatever rectangle and painter it
 * is given. The setters store the data, then call present(), which refreshes the accessible text
 * and schedules a repaint; paintEvent() later calls paintChart() with the widget's rectangle.
 * Margins and text offsets are multiples of the font's line height, so a chart scales with its
 * font. For attempts, layout() works out the positions and paintChart() draws from them, relying
 * on points, minutes and centres sharing one index.
 */
#include "ui/teacherCharts.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "common/quizShape.h"

namespace trigtest {

namespace {

// In line heights. It sizes the title's band and is also part of both charts' top margin, which
// keeps the plot below the title.
constexpr double titleHeightFactor = 1.8;

QRectF titleArea(const QRectF& area, const QFontMetricsF& metrics) {
    return {area.left(), area.top(), area.width(), metrics.height() * titleHeightFactor};
}

// Fills the whole area, which the widget depends on because Qt does not clear it first. The bold
// font and the pen are undone by restore(), so callers measure and write their labels in the
// normal font.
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

// Counts down from the highest grade: green, blue, orange. Everything else is red, values outside
// the scale included.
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
    // Qt then skips erasing the background, so each paintChart() must cover its whole area;
    // paintFrame() does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void Chart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChart(painter, rect());
    // Drawn here and not in paintChart(), so a chart painted elsewhere has no focus frame. The
    // inset of 1 keeps the 2-wide pen inside the widget.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

// Call it after the new data is stored. update() only schedules the painting, so several calls in
// a row can end in one repaint.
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
    // paintChart() divides by this, so zero or a negative maximum becomes 1.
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
    // With a line height of 10 the margins are 10 at the sides, 28 above for the title and the
    // highest bar's value, and 16 below for the labels.
    const QRectF plot = area.adjusted(line, line * titleHeightFactor + line, -line, -line * 1.6);
    if (m_bars.isEmpty() || plot.width() <= 0 || plot.height() <= 0) {
        paintEmpty(painter, plot, m_emptyText, palette());
        return;
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Four bars in a plot 400 wide get slots of 100, each with a bar of 62 and 19 free on either
    // side. Very narrow slots still show a bar 2 wide.
    const double slot = plot.width() / static_cast<double>(m_bars.size());
    const double barWidth = std::max(2.0, slot * 0.62);
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const Bar& bar = m_bars[i];
        // A value of 6 with a maximum of 8 fills 0.75 of the height. Values above the maximum stop
        // at the top, and negative ones give a bar without height.
        const double share = std::clamp(bar.value / m_maximum, 0.0, 1.0);
        const double x = plot.left() + slot * static_cast<double>(i) + (slot - barWidth) / 2;
        const QRectF rectangle(x, plot.bottom() - plot.height() * share, barWidth, plot.height() * share);
        painter.fillRect(rectangle, bar.colour.isValid() ? bar.colour : palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::Text));
        // The text box reaches one slot past the bar on each side and stays centred on it, so a
        // text wider than its bar is not cut to the bar's width.
        painter.drawText(QRectF(x - slot, rectangle.top() - line * 1.1, barWidth + 2 * slot, line),
                         Qt::AlignHCenter | Qt::AlignBottom, bar.valueText);
        painter.drawText(QRectF(x - slot, plot.bottom() + line * 0.2, barWidth + 2 * slot, line),
                         Qt::AlignHCenter | Qt::AlignTop, bar.label);
    }
}

AttemptsChart::AttemptsChart(QWidget* parent) : Chart(parent) {}

void AttemptsChart::setAttempts(const QString& title, const QList<Point>& points, const QString& emptyText) {
    m_title = title;
    m_emptyText = emptyText;
    // The clock time is read as if it were UTC, so a change to or from summer time does not
    // stretch or shrink a gap: 09:05 and 09:50 are always 45 minutes apart. Text that does not
    // parse counts as minute 0, which is the start of 1970.
    const auto minutesOf = [](const Point& point) {
        const QDateTime at = QDateTime::fromString(point.when, "dd.MM.yyyy HH:mm");
        return at.isValid() ? QDateTime(at.date(), at.time(), Qt::UTC).toSecsSinceEpoch() / 60 : 0;
    };
    m_points = points;
    std::stable_sort(m_points.begin(), m_points.end(),
                     [&](const Point& a, const Point& b) { return minutesOf(a) < minutesOf(b); });
    // Rebuilt from the sorted points, so entry i belongs to point i, and the first and last
    // entries are the earliest and latest times, as layout() expects.
    m_minutes.clear();
    for (const Point& point : m_points) m_minutes.push_back(minutesOf(point));
    QStringList spoken;
    for (const Point& point : m_points)
        spoken << QString("%1: верно %2 из %3, оценка %4")
                      .arg(point.when)
                      .arg(point.score)
                      .arg(highestScore)
                      .arg(point.grade);
    present(title, spoken, emptyText);
}

AttemptsChart::Layout AttemptsChart::layout(const QRectF& area, const QFontMetricsF& metrics) const {
    Layout result;
    const double line = metrics.height();
    const double axisWidth = metrics.horizontalAdvance(QString::number(highestScore)) + line * 0.6;
    // The first and last labels stand centred under their points, inside the chart; each is the
    // date over the time.
    const double labelWidth = metrics.horizontalAdvance("00.00.0000") + line * 0.5;
    // The left margin must hold the score labels and also half of the first date label, whichever
    // is wider.
    const double side = std::max(line + axisWidth, labelWidth / 2);
    // Room above for the top value's label, below for two lines of date and time.
    result.plot = area.adjusted(side, line * titleHeightFactor + line * 1.2, -labelWidth / 2, -line * 2.6);
    for (int score = lowestScore; score <= highestScore; ++score) result.scoreTicks.push_back(score);
    // The ticks are already filled, but centres and labelled stay empty when there is nothing to
    // place.
    if (m_points.isEmpty() || result.plot.width() <= 0 || result.plot.height() <= 0) return result;
    const QRectF& plot = result.plot;
    const qint64 first = m_minutes.front();
    const qint64 span = m_minutes.back() - first;
    // Far enough left that the first point's label always fits.
    double lastLabelRight = -1e9;
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        // Horizontal distance follows time: minutes 0, 30 and 120 in a plot 240 wide land at 0, 60
        // and 240. With a single attempt, or all in one minute, the span is 0, and the centre is
        // used instead of dividing by it.
        const double x = span > 0 ? plot.left() + plot.width() * static_cast<double>(m_minutes[i] - first) /
                                                      static_cast<double>(span)
                                  : plot.center().x();
        // A score outside the scale is placed on its nearest edge, though paintChart() still
        // writes the number as stored.
        const int score = std::clamp(m_points[i].score, lowestScore, highestScore);
        const double y = plot.bottom() - plot.height() * (score - lowestScore) /
                                             static_cast<double>(highestScore - lowestScore);
        result.centres.push_back({x, y});
        // A label where it does not run into the one before, and always the last one's place
        // taken from its neighbour: the latest attempt is the one a teacher looks for.
        const bool fits = x - labelWidth / 2 >= lastLabelRight;
        if (!fits && i == m_points.size() - 1 && !result.labelled.isEmpty()) {
            // Only the nearest labelled point has to give way. With labels 60 wide and points at
            // 0, 50, 70 and 100, the labels first go to 0 and 70; the last point then takes over
            // from 70, leaving 0 and 100. The last point is never left of the one it replaces, so
            // it also clears the label before that.
            for (qsizetype j = result.labelled.size() - 1; j >= 0; --j) {
                if (!result.labelled[j]) continue;
                result.labelled[j] = j == 0 && x - labelWidth / 2 >= result.centres[0].x() + labelWidth / 2;
                break;
            }
        }
        result.labelled.push_back(fits || i == m_points.size() - 1);
        if (result.labelled.back()) lastLabelRight = x + labelWidth / 2;
    }
    return result;
}

void AttemptsChart::paintChart(QPainter& painter, const QRectF& area) const {
    paintFrame(painter, area, m_title, palette());
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    // Uses the painter's own font, which paintFrame() has restored, so the measured widths match
    // the text drawn below.
    const Layout shape = layout(area, metrics);
    const QRectF& plot = shape.plot;
    // The same test as in layout(); beyond it, centres and labelled have an entry for every point.
    if (m_points.isEmpty() || plot.width() <= 0 || plot.height() <= 0) {
        paintEmpty(painter, plot, m_emptyText, palette());
        return;
    }
    // Same formula as in layout(), which reserved this width; change both together.
    const double axisWidth = metrics.horizontalAdvance(QString::number(highestScore)) + line * 0.6;
    // Must stay the same mapping as in layout(), or the points would drift off their score lines.
    const auto yOf = [&](int score) {
        return plot.bottom() - plot.height() * (score - lowestScore) / static_cast<double>(highestScore - lowestScore);
    };
    // Every value of the scale, a line at each, the ends stronger.
    for (const int score : shape.scoreTicks) {
        const bool end = score == lowestScore || score == highestScore;
        painter.setPen(QPen(palette().color(end ? QPalette::Mid : QPalette::Midlight), 1));
        painter.drawLine(QPointF(plot.left(), yOf(score)), QPointF(plot.right(), yOf(score)));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(plot.left() - axisWidth - line * 0.3, yOf(score) - line / 2, axisWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(score));
    }
    // The line is drawn before the dots so that they lie on top of it.
    QPainterPath path;
    for (qsizetype i = 0; i < shape.centres.size(); ++i) {
        if (i == 0) {
            path.moveTo(shape.centres[i]);
        } else {
            path.lineTo(shape.centres[i]);
        }
    }
    painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
    painter.drawPath(path);
    const double labelWidth = metrics.horizontalAdvance("00.00.0000") + line * 0.5;
    // A value above its point where it does not cover the one written before it: many attempts
    // of one lesson stand close.
    QPointF lastValue(-1e9, 0);
    for (qsizetype i = 0; i < shape.centres.size(); ++i) {
        const Point& point = m_points[i];
        const QPointF at = shape.centres[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradeColour(point.grade));
        painter.drawEllipse(at, line * 0.3, line * 0.3);
        painter.setPen(palette().color(QPalette::Text));
        // With a line height of 10, a value written at (100, 50) suppresses the one at (106, 52),
        // but not one at (106, 65). The comparison is with the last value written, not with the
        // last point.
        if (at.x() - lastValue.x() >= line || std::abs(at.y() - lastValue.y()) >= line) {
            painter.drawText(QRectF(at.x() - labelWidth / 2, at.y() - line * 1.35, labelWidth, line),
                             Qt::AlignHCenter | Qt::AlignBottom, QString::number(point.score));
            lastValue = at;
        }
        if (!shape.labelled[i]) continue;
        // "31.12.2026 09:05" is split by position into the date, its first 10 characters, and the
        // time from character 11 on.
        painter.drawText(QRectF(at.x() - labelWidth / 2, plot.bottom() + line * 0.2, labelWidth, line * 2),
                         Qt::AlignHCenter | Qt::AlignTop, point.when.left(10) + "\n" + point.when.mid(11));
    }
    // paintEvent() draws the focus rectangle with this same painter afterwards; a brush left set
    // would fill it and cover the chart.
    painter.setBrush(Qt::NoBrush);
}

}  // namespace trigtest
