#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace trigtest {

// The teacher's charts are painted by the program itself: a few bars and a line need no chart
// library, and one paint routine serves the screen, the printer and the PDF alike.

// What both charts share: Tab reaches them, the focus shows as a frame, and a screen reader
// hears the title and what the chart shows.
class Chart : public QWidget {
public:
    virtual void paintChart(QPainter& painter, const QRectF& area) const = 0;
    // Little more than the least: the teacher's window then fits a 1366 × 768 screen at 100 %
    // without scrolling, and gives the charts whatever room is left.
    QSize sizeHint() const override { return {360, 150}; }
    QSize minimumSizeHint() const override { return {220, 140}; }

protected:
    explicit Chart(QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // The description is `spoken` joined, or `emptyText` when there is nothing to show.
    void present(const QString& title, const QStringList& spoken, const QString& emptyText);
};

// Bars with a label under each and its value above it.
class BarChart : public Chart {
public:
    struct Bar {
        QString label;
        double value = 0;  // 0 to the chart's maximum
        QString valueText;
        QColor colour;
    };

    explicit BarChart(QWidget* parent = nullptr);

    // An empty list shows `emptyText` instead of bars. A screen reader hears the title and
    // every bar's label and value.
    void setBars(const QString& title, const QList<Bar>& bars, double maximum, const QString& emptyText);
    const QList<Bar>& bars() const { return m_bars; }
    const QString& title() const { return m_title; }

    void paintChart(QPainter& painter, const QRectF& area) const override;

private:
    QString m_title;
    QList<Bar> m_bars;
    double m_maximum = 1;
    QString m_emptyText;
};

// A student's attempts on a time axis: the number right (1 to 8) of each at its date and time,
// joined by a line in the order of time (a PC with a slow clock records an attempt late), each
// point with its value above it and, as far as they fit, its date and time below it.
class AttemptsChart : public Chart {
public:
    struct Point {
        QString when;  // "31.12.2026 09:05"
        int score = 0;
        int grade = 0;
    };

    // Where the chart puts what it draws in an area.
    struct Layout {
        QRectF plot;
        QList<QPointF> centres;  // of the points, in the order of points()
        QList<bool> labelled;    // whether the point's date and time are written under it
        QList<int> scoreTicks;   // the values written on the vertical axis
    };

    explicit AttemptsChart(QWidget* parent = nullptr);

    // The points are kept in the order of their times, equal times as given.
    void setAttempts(const QString& title, const QList<Point>& points, const QString& emptyText);
    const QList<Point>& points() const { return m_points; }

    Layout layout(const QRectF& area, const QFontMetricsF& metrics) const;
    void paintChart(QPainter& painter, const QRectF& area) const override;

private:
    QString m_title;
    QList<Point> m_points;
    QList<qint64> m_minutes;  // each point's time, minutes from the epoch
    QString m_emptyText;
};

// The colour of a grade's bar, "2" to "5".
QColor gradeColour(int grade);

}  // namespace trigtest
