#include <QtTest>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/PlotArea.h"
#include "ui/PlotCanvas.h"

using trigtest::FunctionKind;
using trigtest::PlotArea;
using trigtest::PlotCanvas;
using trigtest::PlotRequest;

namespace {

const QRgb background = qRgb(255, 255, 128);

// picGraph's size in the test window, and its canvas inside the border.
const QSize plotAreaSize(673, 457);
const QSize canvasSize(669, 453);

bool isDark(QRgb pixel) { return qGray(pixel) < 128; }

double valueAt(const PlotRequest& r, double x) {
    const double v = r.b * (x + r.c);
    const double f = r.kind == FunctionKind::Sine     ? std::sin(v)
                     : r.kind == FunctionKind::Cosine ? std::cos(v)
                                                      : std::tan(v);
    return r.a * f + r.d;
}

// The canvas maps x -7..7 onto its columns and y 5..-5 onto its rows.
int columnOf(const QImage& canvas, double x) {
    return static_cast<int>(std::floor((x + 7) * canvas.width() / 14));
}
int rowOf(const QImage& canvas, double y) {
    return static_cast<int>(std::floor((5 - y) * canvas.height() / 10));
}

// The rows the curve passes through within the canvas column holding x.
std::pair<int, int> expectedRows(const QImage& canvas, const PlotRequest& r, double x) {
    const int column = columnOf(canvas, x);
    int low = canvas.height();
    int high = -1;
    for (int i = 0; i <= 64; ++i) {
        const double sx = -7 + (column + i / 64.0) * 14 / canvas.width();
        const int row = rowOf(canvas, valueAt(r, sx));
        low = std::min(low, row);
        high = std::max(high, row);
    }
    return {low, high};
}

bool hasDarkIn(const QImage& canvas, int column, int fromRow, int toRow) {
    for (int row = std::max(fromRow, 0); row <= std::min(toRow, canvas.height() - 1); ++row) {
        if (isDark(canvas.pixel(column, row))) return true;
    }
    return false;
}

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

const PlotRequest sine{};
const PlotRequest raisedCosine{FunctionKind::Cosine, 1, 1, 0, 3};

}  // namespace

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
            if (std::abs(row - axisRow) <= band || !isDark(canvas.pixel(column, row))) continue;
            ++dark;
            QVERIFY2(row >= low - 2 && row <= high + 2,
                     qPrintable(QStringLiteral("dark row %1, curve in %2..%3").arg(row).arg(low).arg(high)));
        }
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

    void tangentStaysInside() {
        PlotCanvas surface;
        makeCanvas(surface);
        trigtest::plotGraph(PlotRequest{FunctionKind::Tangent}, surface);
        const QImage& canvas = surface.image();
        // Just before the pole at π/2 the curve leaves at the top; beyond that nothing is drawn.
        QVERIFY(hasDarkIn(canvas, columnOf(canvas, 1.37), 0, 20));
        const int axisRow = rowOf(canvas, 0);
        const int column = columnOf(canvas, 1.5);
        QVERIFY(!hasDarkIn(canvas, column, 0, axisRow - axisBand(canvas)));
        QVERIFY(!hasDarkIn(canvas, column, axisRow + axisBand(canvas), canvas.height() - 1));
    }

    void twoPlotsLeaveBothCurves() {
        PlotArea area(nullptr);
        showAt(area, plotAreaSize);
        area.plot(sine);
        area.plot(raisedCosine);
        QCOMPARE(area.requests(), (QList<PlotRequest>{sine, raisedCosine}));
        verifyCurve(area.canvas(), sine);
        verifyCurve(area.canvas(), raisedCosine);
    }

    void resizeRedrawsAtTheNewSize_data() {
        QTest::addColumn<QSize>("size");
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
        QCOMPARE(area.canvas().size(), area.contentsRect().size() * area.devicePixelRatioF());
        verifyCurve(area.canvas(), sine);
        verifyCurve(area.canvas(), raisedCosine);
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
            area.resize(size);
            QVERIFY(isBlank(area.canvas()));
        }
    }

    void copyOfTheCanvasIsNotDrawnOn() {
        PlotCanvas canvas;
        makeCanvas(canvas);
        const QImage before = canvas.image();
        trigtest::plotGraph(sine, canvas);
        QVERIFY(isBlank(before));
        QVERIFY(!isBlank(canvas.image()));
    }
};

QTEST_MAIN(TestPlotArea)
#include "tst_plotarea.moc"
