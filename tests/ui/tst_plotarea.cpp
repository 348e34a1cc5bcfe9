/*
 * Checks the plot widget and the canvas it shows by reading pixels back and comparing them with
 * positions worked out independently from the plotted formula. Helpers turn x and y into columns
 * and rows, find ink there and leave out label rectangles, so that fonts do not decide a curve
 * test. Some tests draw straight onto a PlotCanvas at a chosen pixel ratio; others drive a
 * PlotArea with synthetic mouse, key and menu events. Clipboard, save and notice tests replace the
 * dialog and the message box with a callback and a recording presenter. Canvas positions are in
 * device pixels, while pointer positions and label rectangles are in logical ones.
 */
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/numberText.h"
#include "common/utf8Path.h"
#include "testSupport.h"
#include "ui/Form3.h"
#include "ui/PlotArea.h"
#include "ui/PlotCanvas.h"
#include "ui/plotCoordinates.h"

using trigtest::FunctionKind;
using trigtest::PlotArea;
using trigtest::PlotCanvas;
using trigtest::PlotRequest;

// Lets a PlotRequest travel in a QVariant, which addColumn and QFETCH need for the stepwise
// curve's data rows. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(trigtest::PlotRequest)

namespace {

// Compared exactly in isBlank and in the crispness test, so a canvas that fills with a slightly
// different yellow fails there although the curves are right.
const QRgb background = qRgb(255, 255, 128);

// picGraph's size in the test window, and its canvas inside the border.
const QSize plotAreaSize(673, 457);
// Four less than the area in both directions: a border of two pixels on each side, 673 - 4 = 669
// and 457 - 4 = 453.
const QSize canvasSize(669, 453);

// The background has a grey value of 235, so a smoothed pixel counts as dark once black ink covers
// roughly half of it; fainter fringes are ignored.
bool isDark(QRgb pixel) { return qGray(pixel) < 128; }

// The shift c is added before the multiplication by b, so tg(3x+2) has to be given as b = 3 and c
// = 2/3. Any kind other than sine and cosine is taken as the tangent.
double valueAt(const PlotRequest& r, double x) {
    const double v = r.b * (x + r.c);
    const double f = r.kind == FunctionKind::Sine     ? std::sin(v)
                     : r.kind == FunctionKind::Cosine ? std::cos(v)
                                                      : std::tan(v);
    return r.a * f + r.d;
}

// The canvas maps x -7..7 onto its columns and y 5..-5 onto its rows.
int columnOf(const QImage& canvas, double x) {
    // On 669 columns x = 0 gives 334.5 and so column 334. Flooring, unlike a plain cast, keeps a
    // position just left of the canvas negative instead of pulling it into column 0. x = 7 gives
    // the width itself, one past the last column.
    return static_cast<int>(std::floor((x + 7) * canvas.width() / 14));
}
int rowOf(const QImage& canvas, double y) {
    // y grows upwards and rows grow downwards, hence 5 - y. On 453 rows y = 0 lands in row 226; a
    // y above 5 gives a negative row, which the searching helpers clamp.
    return static_cast<int>(std::floor((5 - y) * canvas.height() / 10));
}

// The rows the curve passes through within the canvas column holding x.
std::pair<int, int> expectedRows(const QImage& canvas, const PlotRequest& r, double x) {
    const int column = columnOf(canvas, x);
    // Starts as an empty range, low below high's reach, so that the first sample on the canvas
    // sets both ends.
    int low = canvas.height();
    int high = -1;
    for (int i = 0; i <= 64; ++i) {
        // Samples 65 points from the column's left edge to its right edge, both included, because
        // a steep curve crosses several rows within one column. On a 669-wide canvas column 334
        // runs from about x = -0.0105 to 0.0105.
        const double sx = -7 + (column + i / 64.0) * 14 / canvas.width();
        const int row = rowOf(canvas, valueAt(r, sx));
        low = std::min(low, row);
        high = std::max(high, row);
    }
    return {low, high};
}

// Both ends are included and clamped to the canvas. A range wholly above or below it leaves the
// loop without a turn and reports no ink, so callers may pass rows that lie outside.
bool hasDarkIn(const QImage& canvas, int column, int fromRow, int toRow) {
    for (int row = std::max(fromRow, 0); row <= std::min(toRow, canvas.height() - 1); ++row) {
        if (isDark(canvas.pixel(column, row))) return true;
    }
    return false;
}

// The tick labels' face differs between systems, and so does where a long label lands;
// what a curve test looks at is the curve, so the labels' own pixels are left out.
bool inLabel(const PlotCanvas& surface, int column, int row) {
    const double dpr = surface.image().devicePixelRatio();
    // The pixel's centre, brought from device to logical units, in which the label rectangles are
    // kept. At ratio 2 column 101 becomes 50.75.
    const QPointF point((column + 0.5) / dpr, (row + 0.5) / dpr);
    for (const QRectF& rect : surface.labelRects()) {
        if (rect.contains(point)) return true;
    }
    return false;
}

bool hasCurveIn(const PlotCanvas& surface, int column, int fromRow, int toRow) {
    const QImage& canvas = surface.image();
    for (int row = std::max(fromRow, 0); row <= std::min(toRow, canvas.height() - 1); ++row) {
        // Ink inside a label rectangle is passed over even if it belongs to the curve, so a
        // negative result says nothing about what lies under a label.
        if (isDark(canvas.pixel(column, row)) && !inLabel(surface, column, row)) return true;
    }
    return false;
}

// One faint, smoothed pixel is enough to make the canvas count as not blank, since the comparison
// is exact and not by isDark.
bool isBlank(const QImage& canvas) {
    for (int row = 0; row < canvas.height(); ++row) {
        for (int column = 0; column < canvas.width(); ++column) {
            if (canvas.pixel(column, row) != background) return false;
        }
    }
    return true;
}

// Rows around the x-axis that hold ticks and labels.
int axisBand(const QImage& canvas) { return qCeil(15 * canvas.devicePixelRatio()); }

// Columns where the curves of these tests stay clear of the axes, ticks and labels.
const double sampleXs[] = {-5.5, -4.2, -1.6, 1.3, 2.0, 4.5, 5.0};

// Takes the defaults of PlotRequest. The expected rows are computed from this same object, so the
// drawing and the expectation use the same coefficients.
const PlotRequest sine{};
// cos(x) + 3 keeps between y = 2 and 4 while the sine keeps between -1 and 1. The two share no
// rows, so one curve cannot pass for the other when both are on a canvas.
const PlotRequest raisedCosine{FunctionKind::Cosine, 1, 1, 0, 3};

// The texts one plot prints, in the order it prints them: the x axis rightwards, then
// leftwards, then the y axis upwards.
QStringList printedLabels() {
    // Gives 35 texts: indexes 0 to 11 are the ticks right of zero, 12 to 23 those to the left, 24
    // to 34 the y axis. The x loops start at 1, so zero is printed just once, by the y axis.
    // labelsStandApart relies on these positions.
    QStringList labels;
    for (int direction : {1, -1}) {
        for (int k = 1; k <= 12; ++k) {
            const std::string_view label = trigtest::xTickLabel(direction * k);
            // The size is passed along because a string_view need not end in a null character.
            labels << QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
        }
    }
    for (int i = -5; i <= 5; ++i) labels << QString::fromStdString(trigtest::numberText(i));
    return labels;
}

// The area inside a larger window, so that the pointer can leave it.
struct HostedArea {
    // Declared before the area, whose initialiser takes its address. As the parent it also deletes
    // the area, so the raw pointer below must not be deleted.
    QWidget host;
    PlotArea* area = new PlotArea(&host);

    HostedArea() {
        // Leaves 20 pixels of host on each side of the area.
        host.resize(plotAreaSize + QSize(40, 40));
        area->setGeometry(QRect(QPoint(20, 20), plotAreaSize));
    }
    // A canvas pixel in the area's coordinates.
    QPoint atPixel(QPoint pixel) const { return area->contentsRect().topLeft() + pixel; }
    QLabel* label() const { return area->findChild<QLabel*>(QStringLiteral("lblCoordinates")); }
    QMenu* menu() const { return area->findChild<QMenu*>(QStringLiteral("mnuPicture")); }
    QAction* action(const char* name) const { return area->findChild<QAction*>(QString::fromLatin1(name)); }

    // Sent to the widget as the window would: QTest::mouseMove goes through the offscreen
    // cursor, which mixes device and logical pixels on a scaled screen.
    void hover(QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(area->mapToGlobal(pos)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    }
    // Sent directly for the same reason as the move: the real cursor never entered the area, so no
    // genuine leave event can be counted on.
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(area, &event);
    }
};

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. The helpers stand outside the slots section, or they would be taken for
// tests. A failed QVERIFY inside a helper returns from that helper alone, though the test is still
// marked as failed.
class TestPlotArea : public QObject {
    Q_OBJECT

private:
    // Shown, so that sizes arrive as they do in the test window.
    void showAt(PlotArea& area, QSize size) {
        area.resize(size);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
    }

    // At the screen's pixel ratio, so that the HiDPI run draws two device pixels per pixel.
    void makeCanvas(PlotCanvas& canvas) {
        canvas.resize(canvasSize, qApp->devicePixelRatio());
        QVERIFY(!canvas.image().isNull());
    }

    void verifyCurve(const QImage& canvas, const PlotRequest& r) {
        // Asks just for some ink near the expected rows, not for the absence of other ink, so it
        // also works on a canvas holding several curves. Two rows of tolerance allow for pen width
        // and rounding.
        for (double x : sampleXs) {
            const auto [low, high] = expectedRows(canvas, r, x);
            QVERIFY2(hasDarkIn(canvas, columnOf(canvas, x), low - 2, high + 2),
                     qPrintable(QStringLiteral("no curve at x = %1").arg(x)));
        }
    }

private slots:
    void canvasCoversTheInside() {
        PlotArea area(nullptr);
        showAt(area, plotAreaSize);
        QCOMPARE(area.objectName(), QStringLiteral("picGraph"));
        // contentsRect leaves out the frame and is logical; multiplied by the ratio it gives the
        // device pixels the canvas must have, neither stretched nor cut when painted.
        QCOMPARE(area.canvas().size(), area.contentsRect().size() * area.devicePixelRatioF());
        QVERIFY(area.frameShadow() == QFrame::Sunken);
        QCOMPARE(area.canvas().pixel(0, 0), background);
    }

    void sineLiesWhereSinPutsIt_data() {
        QTest::addColumn<double>("x");
        for (double x : sampleXs) QTest::newRow(qPrintable(QString::number(x))) << x;
    }

    void sineLiesWhereSinPutsIt() {
        QFETCH(double, x);
        PlotCanvas surface;
        makeCanvas(surface);
        trigtest::plotGraph(sine, surface);

        const QImage& canvas = surface.image();
        const int column = columnOf(canvas, x);
        const auto [low, high] = expectedRows(canvas, sine, x);
        const int axisRow = rowOf(canvas, 0);
        const int band = axisBand(canvas);
        int dark = 0;
        for (int row = 0; row < canvas.height(); ++row) {
            // The band around the axis is skipped for its ticks. That hides no curve: the sample
            // closest to the axis, x = -5.5, has a sine of 0.706 and lies 32 rows away at ratio 1,
            // against a band of 15.
            if (std::abs(row - axisRow) <= band || !isDark(canvas.pixel(column, row))) continue;
            if (inLabel(surface, column, row)) continue;
            ++dark;
            // Works in the other direction from verifyCurve: ink anywhere outside the expected
            // rows fails, so a second or misplaced curve is caught too.
            QVERIFY2(row >= low - 2 && row <= high + 2,
                     qPrintable(QStringLiteral("dark row %1, curve in %2..%3").arg(row).arg(low).arg(high)));
        }
        // Without this an empty plot would pass, as the loop would have found nothing to object
        // to.
        QVERIFY(dark > 0);
    }

    void axesLieAtZero() {
        PlotCanvas surface;
        makeCanvas(surface);
        trigtest::plotGraph(sine, surface);

        const QImage& canvas = surface.image();
        const int axisRow = rowOf(canvas, 0);
        const int axisColumn = columnOf(canvas, 0);
        for (int column = 0; column < canvas.width(); ++column) {
            QVERIFY2(isDark(canvas.pixel(column, axisRow)), qPrintable(QString::number(column)));
        }
        for (int row = 0; row < canvas.height(); ++row) {
            QVERIFY2(isDark(canvas.pixel(axisColumn, row)), qPrintable(QString::number(row)));
        }
        // One pixel wide: the rows above and the columns to the left are no lines.
        {
            // Two rows above and two columns left of the axes, ticks, labels and the curve may
            // still leave some ink, so the limit is a quarter of the length and not zero: 167 of
            // 669 columns at ratio 1.
            const int offset = -2;
            int darkInRow = 0;
            int darkInColumn = 0;
            for (int column = 0; column < canvas.width(); ++column)
                darkInRow += isDark(canvas.pixel(column, axisRow + offset));
            for (int row = 0; row < canvas.height(); ++row)
                darkInColumn += isDark(canvas.pixel(axisColumn + offset, row));
            QVERIFY(darkInRow < canvas.width() / 4);
            QVERIFY(darkInColumn < canvas.height() / 4);
        }
    }

    // The axes are solid, one pen wide, with no shaded fringe, at any ratio.
    void axesAreCrispAtAnyRatio_data() {
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : {1.0, 1.1, 1.25, 1.333, 1.5, 1.75, 2.0, 2.5, 3.0})
            QTest::addRow("@%g", ratio) << ratio;
    }

    void axesAreCrispAtAnyRatio() {
        QFETCH(qreal, ratio);
        PlotCanvas canvas;
        canvas.resize(canvasSize, ratio);
        // The top is given as 5 and the bottom as -5, which makes y grow upwards on the canvas.
        canvas.setScale(-7, 5, 7, -5);
        canvas.line(-7, 0, 7, 0);
        canvas.line(0, 5, 0, -5);
        const QImage& image = canvas.image();
        // The pen is the ratio rounded to whole pixels and at least one: 1.25 gives 1, 1.5 gives 2
        // and 2.5 gives 3.
        const int pen = std::max(1, qRound(ratio));
        QList<int> rows;
        QList<int> columns;
        for (int row = 0; row < image.height(); ++row) {
            for (int column = 0; column < image.width(); ++column) {
                const QRgb pixel = image.pixel(column, row);
                if (pixel == background) continue;
                // Whatever is not background has to be pure black, so a single blended pixel at
                // the edge of a line fails.
                QCOMPARE(pixel, qRgb(0, 0, 0));
                // A row belongs to the horizontal axis if it has ink farther than a pen's width
                // from the vertical one. Without that distance the vertical axis would put all
                // rows on the list. Columns are gathered the same way below.
                if (!rows.contains(row) && column != columnOf(image, 0) &&
                    std::abs(column - columnOf(image, 0)) > pen)
                    rows << row;
                if (!columns.contains(column) && std::abs(row - rowOf(image, 0)) > pen) columns << column;
            }
        }
        // The counts come first: pen is at least 1 and a failed comparison returns, so front() is
        // not reached on an empty list.
        QCOMPARE(rows.size(), pen);
        QCOMPARE(columns.size(), pen);
        QVERIFY(std::abs(rows.front() - rowOf(image, 0)) <= pen);
        QVERIFY(std::abs(columns.front() - columnOf(image, 0)) <= pen);
        // Across the whole image.
        for (int column : {0, image.width() - 1}) QCOMPARE(image.pixel(column, rows.front()), qRgb(0, 0, 0));
        for (int row : {0, image.height() - 1}) QCOMPARE(image.pixel(columns.front(), row), qRgb(0, 0, 0));
    }

    void tangentStaysInside() {
        PlotCanvas surface;
        makeCanvas(surface);
        trigtest::plotGraph(PlotRequest{FunctionKind::Tangent}, surface);
        const QImage& canvas = surface.image();
        // Just before the pole at π/2 the curve leaves at the top; beyond that nothing is drawn.
        QVERIFY(hasDarkIn(canvas, columnOf(canvas, 1.37), 0, 20));
        const int axisRow = rowOf(canvas, 0);
        // tan(1.5) is about 14.1, far above the top edge at 5, so this column must stay free of
        // the curve. At x = 1.37 the tangent is about 4.91 and still inside.
        const int column = columnOf(canvas, 1.5);
        // The two searches leave out the band around the axis, where ticks are expected, and any
        // label pixels.
        QVERIFY(!hasCurveIn(surface, column, 0, axisRow - axisBand(canvas)));
        QVERIFY(!hasCurveIn(surface, column, axisRow + axisBand(canvas), canvas.height() - 1));
    }

    // The plot area's sizes in the test window, normal and maximised, and a small one on
    // which the ticks stand closer than the widest label.
    void labelsStandApart_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<qreal>("ratio");
        for (const char* size : {"default", "maximised", "small"}) {
            for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) QTest::addRow("%s @%g", size, ratio) << size << ratio;
        }
    }

    void labelsStandApart() {
        QFETCH(QString, size);
        QFETCH(qreal, ratio);
        trigtest::test::TestEnvironment env;
        trigtest::Form3 form(env.context(), env.startAttempt(), "petrov");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (size == QLatin1String("maximised")) {
            // Maximising may take effect after the call returns, and the area's size is read
            // below, so the test waits for the state.
            form.showMaximized();
            QTRY_VERIFY(form.isMaximized());
        }
        auto* area = form.findChild<PlotArea*>(QStringLiteral("picGraph"));
        QVERIFY(area);
        // The form supplies a real size, font and resolution; the drawing goes to a separate
        // canvas so that the ratio can be chosen freely. The small case replaces the size alone.
        const QSize logical = size == QLatin1String("small") ? QSize(401, 300) : area->contentsRect().size();

        PlotCanvas canvas(area->font());
        canvas.resize(logical, ratio, QSize(area->logicalDpiX(), area->logicalDpiY()));
        trigtest::plotGraph(sine, canvas);

        const QStringList labels = printedLabels();
        const std::vector<QRectF>& rects = canvas.labelRects();
        // Has to hold before the loops, which use one index for both lists.
        QCOMPARE(rects.size(), static_cast<std::size_t>(labels.size()));
        const QRectF inside(QPointF(0, 0), QSizeF(logical));
        const double axisY = logical.height() / 2.0;
        // The distance between two ticks in logical pixels: about 25 on a canvas 669 wide, but
        // just 15 on the small one of 401.
        const double tickSpacing = 0.523 * logical.width() / 14;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const QString& label = labels.at(static_cast<qsizetype>(i));
            // An empty rectangle intersects nothing and would slip through the comparison below.
            QVERIFY2(!rects[i].isEmpty(), qPrintable(label));
            // Not even touching: a pixel of background at least between any two.
            const QRectF around = rects[i].adjusted(-1, -1, 1, 1);
            // Looks back at earlier labels alone, which covers each pair once.
            for (std::size_t j = 0; j < i; ++j) {
                QVERIFY2(!around.intersects(rects[j]), qPrintable(label + QStringLiteral(" runs into ") +
                                                                  labels.at(static_cast<qsizetype>(j))));
            }
        }
        // An x label starts at its tick, on the axis or a row or two below it.
        for (std::size_t i = 0; i < 24; ++i) {
            // Index 0 to 11 becomes tick 1 to 12, and 12 to 23 becomes -1 to -12, the order of
            // printedLabels.
            const int k = i < 12 ? static_cast<int>(i) + 1 : -(static_cast<int>(i) - 11);
            const double tickX = logical.width() / 2.0 + k * tickSpacing;
            const QRectF& rect = rects[i];
            const QString& label = labels.at(static_cast<qsizetype>(i));
            QVERIFY2(inside.contains(rect), qPrintable(label));
            QVERIFY2(std::abs(rect.left() - tickX) <= 2.0, qPrintable(label));
            // The room below the axis lets a label that would run into its neighbour move down by
            // a row or two; it may not move sideways.
            QVERIFY2(rect.top() >= axisY - 2 && rect.top() <= axisY + 3 * rect.height() + 4,
                     qPrintable(label));
        }
    }

    // The rectangles above are only as good as this: no pixel of a text falls outside its own.
    void labelRectHoldsItsInk_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("label");
        for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            for (const QString& label : printedLabels())
                QTest::addRow("%s @%g", qPrintable(label), ratio) << ratio << label;
        }
    }

    void labelRectHoldsItsInk() {
        QFETCH(qreal, ratio);
        QFETCH(QString, label);
        PlotCanvas canvas;
        canvas.resize(QSize(120, 60), ratio, QSize(96, 96));
        // Logical pixels for user units, and a tick between pixels, as most are.
        canvas.setScale(0, 0, 120, 60);
        const QPointF tick(20.37, 20.61);
        const float radius = 1.0f;
        canvas.circle(static_cast<float>(tick.x()), static_cast<float>(tick.y()), radius);
        canvas.printText(label.toStdString());
        // One text must leave exactly one rectangle, and the circle none.
        QCOMPARE(canvas.labelRects().size(), std::size_t{1});
        const QRectF rect = canvas.labelRects().front();

        const QImage& image = canvas.image();
        for (int row = 0; row < image.height(); ++row) {
            for (int column = 0; column < image.width(); ++column) {
                if (image.pixel(column, row) == background) continue;
                // The pixel as a square in logical units; at ratio 2 pixel (41, 42) covers 20.5 to
                // 21 across and 21 to 21.5 down. The whole square has to fit, not just its centre.
                const QRectF pixel(QPointF(column, row) / ratio, QSizeF(1, 1) / ratio);
                if (QLineF(pixel.center(), tick).length() <= radius + 2) continue;  // the tick's circle
                QVERIFY2(rect.contains(pixel),
                         qPrintable(QStringLiteral("pixel %1, %2 outside").arg(column).arg(row)));
            }
        }
    }

    // The stepwise sines and cosines set the very pixels the library's would, for the test's
    // five functions and the defaults: the tangent's poles and its cut at the edges included.
    void stepwiseCurveDrawsTheSamePixels_data() {
        QTest::addColumn<PlotRequest>("request");
        QTest::addColumn<qreal>("ratio");
        // The form is a·f(b(x + c)) + d, hence 2/3 for the shift of tg(3x+2). The typed variant
        // with 0.667 amounts to 3x + 2.001, which moves the poles slightly and so checks them at
        // other positions.
        const struct {
            const char* name;
            PlotRequest request;
        } rows[] = {
            {"2sin(x)+1", {FunctionKind::Sine, 2, 1, 0, 1}},
            {"cos(2x)+2", {FunctionKind::Cosine, 1, 2, 0, 2}},
            {"-2sin(2x)", {FunctionKind::Sine, -2, 2, 0, 0}},
            {"-4cos(3x)", {FunctionKind::Cosine, -4, 3, 0, 0}},
            {"tg(3x+2)", {FunctionKind::Tangent, 1, 3, 2.0 / 3.0, 0}},
            {"tg(3x+2) as typed", trigtest::makePlotRequest(FunctionKind::Tangent, "1", "3", "0.667", "0")},
            {"sine", sine},
            {"cosine", {FunctionKind::Cosine}},
            {"tangent", {FunctionKind::Tangent}},
        };
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            for (const auto& row : rows) QTest::addRow("%s @%g", row.name, ratio) << row.request << ratio;
        }
    }

    void stepwiseCurveDrawsTheSamePixels() {
        QFETCH(PlotRequest, request);
        QFETCH(qreal, ratio);
        PlotCanvas direct;
        PlotCanvas stepwise;
        // Size, ratio and resolution are fixed alike for both canvases, so a difference can come
        // from the way of evaluating alone.
        for (PlotCanvas* canvas : {&direct, &stepwise}) canvas->resize(canvasSize, ratio, QSize(96, 96));
        trigtest::plotGraph(request, direct, trigtest::CurveEvaluation::Direct);
        trigtest::plotGraph(request, stepwise, trigtest::CurveEvaluation::Stepwise);
        // Two blank canvases would be equal as well, so the comparison counts only once something
        // is drawn.
        QVERIFY(!isBlank(direct.image()));
        QVERIFY(direct.image() == stepwise.image());
    }

    void twoPlotsLeaveBothCurves() {
        PlotArea area(nullptr);
        showAt(area, plotAreaSize);
        area.plot(sine);
        area.plot(raisedCosine);
        // Plotting adds to the list and keeps the order; an earlier request is not replaced.
        QCOMPARE(area.requests(), (QList<PlotRequest>{sine, raisedCosine}));
        verifyCurve(area.canvas(), sine);
        verifyCurve(area.canvas(), raisedCosine);
    }

    void resizeRedrawsAtTheNewSize_data() {
        QTest::addColumn<QSize>("size");
        // With the two-pixel border 401 leaves 397 columns, and x = 0 falls in the middle of
        // column 198. 800 leaves 796, where zero lies exactly on the boundary between columns 397
        // and 398.
        QTest::newRow("smaller") << QSize(401, 300);
        QTest::newRow("larger") << QSize(1000, 720);
        QTest::newRow("even") << QSize(800, 600);
    }

    void resizeRedrawsAtTheNewSize() {
        QFETCH(QSize, size);
        PlotArea area(nullptr);
        showAt(area, plotAreaSize);
        area.plot(sine);
        area.plot(raisedCosine);

        area.resize(size);
        // Checked straight after resize() with no waiting, so the canvas must already have its new
        // size and both curves by the time the call returns.
        QCOMPARE(area.canvas().size(), area.contentsRect().size() * area.devicePixelRatioF());
        verifyCurve(area.canvas(), sine);
        verifyCurve(area.canvas(), raisedCosine);
        // The vertical axis must reach the top of the new canvas; ink at the old height would miss
        // row 1 or this column.
        QVERIFY(isDark(area.canvas().pixel(columnOf(area.canvas(), 0), 1)));
    }

    void clearEmptiesTheCanvas() {
        PlotArea area(nullptr);
        showAt(area, plotAreaSize);
        area.plot(sine);
        area.plot(raisedCosine);
        area.clear();
        QVERIFY(area.requests().isEmpty());

        // Nothing comes back on a redraw at another size either.
        for (QSize size : {QSize(673, 457), QSize(500, 400)}) {
            // The first size is the current one, so that turn checks clear() by itself; the second
            // forces a redraw from the request list, which must be empty.
            area.resize(size);
            QVERIFY(isBlank(area.canvas()));
        }
    }

    void copyOfTheCanvasIsNotDrawnOn() {
        PlotCanvas canvas;
        makeCanvas(canvas);
        // QImage shares its pixels between copies until one is written to. Drawing has to detach
        // first, or this copy would change along with the canvas; the hover test relies on the
        // same thing.
        const QImage before = canvas.image();
        trigtest::plotGraph(sine, canvas);
        QVERIFY(isBlank(before));
        QVERIFY(!isBlank(canvas.image()));
    }

    // Each row once at ratio 1 and once at ratio 2: the same logical pixel reads the same.
    void readingAtPixel_data() {
        // A reading is taken at the centre of the pixel: column 400 of 669 gives -7 + 400.5 · 14 /
        // 669 = 1.381. A tick's name replaces the number when the tick is within half a pixel of
        // that centre. The thirteenth tick is that close to column 659 but has no name, so it
        // reads 6,801.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QString>("text");
        struct Row {
            const char* name;
            QSize size;
            QPointF pos;
            const char* text;
        };
        // 7П/6 lies 0.483 pixels right of the centre of column 466 on a canvas 613 wide, and
        // -7П/6 as far left of column 146's.
        const Row rows[] = {
            {"top-left corner", canvasSize, {0, 0}, "x = -6,990  y = 4,99"},
            {"bottom-right corner", canvasSize, {668, 452}, "x = 6,990  y = -4,99"},
            {"origin", canvasSize, {334, 226}, "x = 0,000  y = 0,00"},
            {"anywhere in the pixel", canvasSize, {334.9, 226.7}, "x = 0,000  y = 0,00"},
            {"between two ticks", canvasSize, {400, 100}, "x = 1,381  y = 2,78"},
            {"on 7П/6", canvasSize, {509, 226}, "x = 7П/6  y = 0,00"},
            {"beside 7П/6", canvasSize, {510, 100}, "x = 3,683  y = 2,78"},
            {"on 2П", canvasSize, {634, 300}, "x = 2П  y = -1,63"},
            {"on -2П", canvasSize, {34, 226}, "x = -2П  y = 0,00"},
            {"on the unlabelled last tick", canvasSize, {659, 226}, "x = 6,801  y = 0,00"},
            {"just within half a pixel", QSize(613, 453), {466, 226}, "x = 7П/6  y = 0,00"},
            {"just beyond half a pixel", QSize(613, 453), {467, 226}, "x = 3,677  y = 0,00"},
            {"just within, left", QSize(613, 453), {146, 226}, "x = -7П/6  y = 0,00"},
            {"just beyond, left", QSize(613, 453), {145, 226}, "x = -3,677  y = 0,00"},
        };
        for (qreal ratio : {1.0, 2.0}) {
            for (const Row& row : rows) {
                QTest::addRow("%s @%g", row.name, ratio)
                    << row.size << ratio << row.pos << QString::fromUtf8(row.text);
            }
        }
    }

    void readingAtPixel() {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, pos);
        QFETCH(QString, text);
        // The position stays logical while the size is in device pixels. At ratio 2 the canvas is
        // 1338 by 906, and pixel (400, 100) must still read the same.
        QCOMPARE(trigtest::coordinatesText(pos, size * ratio, ratio), text);
    }

    void hoverShowsTheReading_data() {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QString>("text");
        QTest::newRow("between two ticks") << QPoint(400, 100) << QStringLiteral("x = 1,381  y = 2,78");
        QTest::newRow("on 7П/6") << QPoint(509, 226) << QStringLiteral("x = 7П/6  y = 0,00");
        // This point lies in the corner the label would otherwise take, so the label has to give
        // way to the pointer.
        QTest::newRow("where the label would be") << QPoint(10, 8) << QStringLiteral("x = -6,780  y = 4,81");
    }

    void hoverShowsTheReading() {
        QFETCH(QPoint, pixel);
        QFETCH(QString, text);
        HostedArea hosted;
        hosted.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.host));
        hosted.area->plot(sine);
        // Kept to show at the end that neither showing nor hiding the reading has touched the
        // plotted image.
        const QImage before = hosted.area->canvas();

        const QPoint pos = hosted.atPixel(pixel);
        hosted.hover(pos);
        QLabel* label = hosted.label();
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), text);
        QVERIFY(hosted.area->contentsRect().contains(label->geometry()));
        QVERIFY2(!label->geometry().contains(pos), "the label covers the pointer");

        hosted.leave();
        QVERIFY(!label->isVisible());
        QVERIFY(hosted.area->canvas() == before);
    }

    void noReadingOverTheBorder() {
        HostedArea hosted;
        hosted.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.host));
        hosted.hover(hosted.atPixel(QPoint(300, 200)));
        QVERIFY(hosted.label()->isVisible());
        // Column 0 is on the frame: still inside the widget, so no leave event comes, yet outside
        // the canvas. The move itself has to hide the label.
        hosted.hover(QPoint(0, 200));
        QVERIFY(!hosted.label()->isVisible());
    }

    void menuOpens_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("right click") << QStringLiteral("mouse");
        QTest::newRow("menu key") << QStringLiteral("menu");
        QTest::newRow("Shift+F10") << QStringLiteral("shift-f10");
    }

    void menuOpens() {
        QFETCH(QString, by);
        HostedArea hosted;
        hosted.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.host));
        hosted.area->setFocus();
        const QPoint pos = hosted.atPixel(QPoint(300, 200));
        if (by == QLatin1String("mouse")) {
            // Through the window, which turns the right button into a context menu event.
            QTest::mouseClick(hosted.host.windowHandle(), Qt::RightButton, Qt::NoModifier,
                              hosted.area->mapTo(&hosted.host, pos));
        } else if (by == QLatin1String("menu")) {
            QTest::keyClick(hosted.area, Qt::Key_Menu);
        } else {
            QTest::keyClick(hosted.area, Qt::Key_F10, Qt::ShiftModifier);
        }
        QMenu* menu = hosted.menu();
        // The menu has to open without blocking: with a nested exec() the key click above would
        // not return until the menu closed.
        QTRY_VERIFY(menu->isVisible());
        QStringList texts;
        for (const QAction* action : menu->actions()) texts << action->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("Копировать изображение"),
                                     QStringLiteral("Сохранить изображение…")}));
        // An open popup grabs mouse and keyboard, so it is closed before the next row starts.
        menu->close();
    }

    void copyPutsTheCanvasOnTheClipboard() {
        HostedArea hosted;
        hosted.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.host));
        hosted.area->plot(sine);
        // Emptied first, so that an image left by something else cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        hosted.action("mnuCopyImage")->trigger();

        const QImage& canvas = hosted.area->canvas();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), canvas.size());
        // Images of different formats never compare equal, and the clipboard may hand back another
        // one, so the format is matched first.
        QVERIFY(copied.convertToFormat(canvas.format()) == canvas);
    }

    // file: what the save dialog answers, relative to a fresh folder; empty for Cancel.
    void saveWritesTheCanvas_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("saved");
        QTest::newRow("chosen") << QStringLiteral("график.png") << true;
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("folder missing") << QStringLiteral("нет такой папки/график.png") << false;
    }

    void saveWritesTheCanvas() {
        QFETCH(QString, file);
        QFETCH(bool, saved);
        trigtest::test::TempDir temp;
        const QDir folder(QString::fromStdString(trigtest::utf8Of(temp.path())));
        // An empty name is kept empty, as the answer for Cancel; filePath() would turn it into the
        // folder's own path.
        const QString path = file.isEmpty() ? QString() : folder.filePath(file);
        // Declared before the hosted area and so destroyed after it, as the area is given its
        // address.
        trigtest::test::RecordingPresenter presenter;
        HostedArea hosted;
        hosted.area->setNoticePresenter(&presenter);
        QStringList suggested;
        hosted.area->setSavePathChooser([&](QWidget* parent, const QString& suggestedPath) {
            suggested << suggestedPath;
            // A wrong parent is answered like Cancel, so the case that expects a file would fail.
            return parent == hosted.area ? path : QString();
        });
        hosted.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.host));
        hosted.area->plot(sine);
        hosted.action("mnuSaveImage")->trigger();

        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // Also shows that the chooser was asked exactly once, whatever it answered.
        QCOMPARE(suggested, QStringList{QDir(pictures).filePath(QStringLiteral("график.png"))});
        QCOMPARE(QFileInfo::exists(path), saved);
        if (saved) {
            QCOMPARE(QImageReader(path).format(), QByteArray("png"));
            const QImage& canvas = hosted.area->canvas();
            const QImage written(path);
            QCOMPARE(written.size(), canvas.size());
            QVERIFY(written.convertToFormat(canvas.format()) == canvas);
        }
        // Success and Cancel both stay silent; the missing folder alone goes on to the notice.
        if (saved || path.isEmpty()) {
            QVERIFY(presenter.presented().empty());
            return;
        }
        QCOMPARE(presenter.presented().size(), std::size_t{1});
        const trigtest::Notice& notice = presenter.presented().front().notice;
        QCOMPARE(QString::fromStdString(notice.title), QStringLiteral("Ошибка сохранения"));
        QVERIFY2(QString::fromStdString(notice.text).contains(QDir::toNativeSeparators(path)),
                 notice.text.c_str());
        // Nothing half-written is left behind.
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // From the test window's focus, by keyboard alone, to a notice over that window.
    void testWindowPresentsAFailedSave() {
        trigtest::test::TestEnvironment env;
        trigtest::test::TempDir temp;
        const QString path = QDir(QString::fromStdString(trigtest::utf8Of(temp.path())))
                                 .filePath(QStringLiteral("нет такой папки/график.png"));
        const auto form = std::make_unique<trigtest::Form3>(env.context(), env.startAttempt(), "petrov");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The cast gives null unless the plot area is the control that has the form's focus on
        // opening, so this also checks where the focus starts.
        auto* area = qobject_cast<PlotArea*>(form->focusWidget());
        QVERIFY(area);
        area->setSavePathChooser([&](QWidget*, const QString&) { return path; });

        QTest::keyClick(area, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(area->findChild<QMenu*>(QStringLiteral("mnuPicture"))->isVisible());
        area->findChild<QAction*>(QStringLiteral("mnuSaveImage"))->trigger();

        QCOMPARE(env.presenter.presented().size(), std::size_t{1});
        // The notice must belong to the form, not to the plot area that failed to save.
        QCOMPARE(env.presenter.presented().front().parentName, QStringLiteral("Form3"));
        QCOMPARE(QString::fromStdString(env.presenter.presented().front().notice.title),
                 QStringLiteral("Ошибка сохранения"));
    }
};

// Supplies main() with a QApplication. The class is declared in a source file, so its moc output
// has to be included after it.
QTEST_MAIN(TestPlotArea)
#include "tst_plotarea.moc"
