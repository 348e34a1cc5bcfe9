#include <QAbstractButton>
#include <QAccessible>
#include <QStyle>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <memory>

#include "plot/GraphPlotter.h"
#include "quiz/VariantBank.h"
#include "testSupport.h"
#include "ui/FocusRing.h"
#include "ui/PlotCanvas.h"
#include "ui/appearance.h"
#include "ui/controls.h"

using namespace trigtest;
using namespace trigtest::test;

// Run at several scales, with fonts for 120 and 144 dpi and under the Windows style: what a
// window shows is never cut off, and the focus is always seen.
class TestLegibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFonts(); }
    void cleanup() { m_windows.close(); }

    void buttonCaptionsFit_data();
    void buttonCaptionsFit();
    void captionFitsLargerFonts();
    void labelsKeepTheirLines_data();
    void labelsKeepTheirLines();
    void sheetTextsShowTheirStart_data();
    void sheetTextsShowTheirStart();
    void minusSignsClearOfTheAxis_data();
    void minusSignsClearOfTheAxis();
    void focusIsSeenOnEveryStop_data();
    void focusIsSeenOnEveryStop();

private:
    WindowFixture m_windows;
};

namespace {

void addWindowRows() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("variantNumber");
    QTest::newRow("login") << "Form1" << 1;
    QTest::newRow("registration") << "Form2" << 1;
    QTest::newRow("menu") << "Form4" << 1;
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("test, variant %d", n) << "Form3" << n;
}

// Whether any pixel of the image's column is as dark as text.
bool inkInColumn(const QImage& image, int column) {
    for (int row = 0; row < image.height(); ++row)
        if (qGray(image.pixel(column, row)) < 100) return true;
    return false;
}

}  // namespace

void TestLegibility::buttonCaptionsFit_data() { addWindowRows(); }

// Every button's caption, wrapped, lies inside the button, in a font no smaller than 3/4 of
// the one asked for.
void TestLegibility::buttonCaptionsFit() {
    QFETCH(QString, window);
    QFETCH(int, variantNumber);
    QWidget* shown = m_windows.open(window, variantNumber);
    const auto buttons = shown->findChildren<WrappingButton*>();
    QVERIFY(!buttons.isEmpty());
    for (WrappingButton* button : buttons) {
        const QRect area = button->captionArea();
        const QFont font = button->captionFont();
        const QRect needed =
            QFontMetrics(font, button).boundingRect(area, WrappingButton::captionFlags, button->text());
        QVERIFY2(button->rect().contains(area) && area.contains(needed),
                 qPrintable(button->objectName() + ": needs " + QString::number(needed.height()) + " of " +
                            QString::number(area.height())));
        QVERIFY2(font.pointSizeF() >= 0.75 * button->font().pointSizeF(), qPrintable(button->objectName()));
    }
}

// A Windows font at 120 dpi is taller for the same button than Debian's at 96: the caption
// gets smaller rather than losing its second line.
void TestLegibility::captionFitsLargerFonts() {
    QWidget* shown = m_windows.open(QStringLiteral("Form3"));
    auto* plot = shown->findChild<WrappingButton*>(QStringLiteral("cmd1"));
    QFont larger = plot->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.3);
    plot->setFont(larger);
    const QRect area = plot->captionArea();
    const QRect needed =
        QFontMetrics(plot->captionFont(), plot).boundingRect(area, WrappingButton::captionFlags, plot->text());
    QVERIFY(area.contains(needed));
    QVERIFY(plot->captionFont().pointSizeF() < larger.pointSizeF());
}

void TestLegibility::labelsKeepTheirLines_data() { addWindowRows(); }

// Every label holds all of its lines, and nothing of a label that starts at its window's
// left edge is drawn in its first column, where a glyph reaching left would be cut.
void TestLegibility::labelsKeepTheirLines() {
    QFETCH(QString, window);
    QFETCH(int, variantNumber);
    QWidget* shown = m_windows.open(window, variantNumber);
    for (QLabel* label : shown->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(shown)) continue;
        // The last line needs its letters only, not the gap to a next one.
        const QFontMetrics metrics(label->font());
        const int gap = metrics.lineSpacing() - metrics.ascent() - metrics.descent();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width()) - gap;
            QVERIFY2(needed <= label->height(), qPrintable(label->objectName() + " needs " +
                                                           QString::number(needed) + " of " +
                                                           QString::number(label->height())));
        }
        // Drawn taller, a label whose text is cut shows ink below its own height.
        const QImage image = label->grab().toImage();
        if (label->alignment() & Qt::AlignTop) {
            const QSize size = label->size();
            label->resize(size + QSize(0, 12));
            const QImage taller = label->grab().toImage();
            label->resize(size);
            bool inkBelow = false;
            for (int y = image.height(); y < taller.height(); ++y)
                for (int x = 0; x < taller.width(); ++x) inkBelow |= qGray(taller.pixel(x, y)) < 100;
            QVERIFY2(!inkBelow, qPrintable(label->objectName() + " " + label->text()));
        }
        if (label->mapTo(shown, QPoint(0, 0)).x() == 0 && !label->text().trimmed().isEmpty()) {
            QVERIFY2(!inkInColumn(image, 0), qPrintable(label->objectName() + " " + label->text()));
        }
    }
}

void TestLegibility::sheetTextsShowTheirStart_data() {
    QTest::addColumn<int>("variantNumber");
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("variant %d", n) << n;
}

// Every text of the question sheet is seen from its first letter, and none is covered by the
// check box on its left.
void TestLegibility::sheetTextsShowTheirStart() {
    QFETCH(int, variantNumber);
    QWidget* shown = m_windows.open(QStringLiteral("Form3"), variantNumber);
    for (int fieldNo = 2; fieldNo <= 25; ++fieldNo) {
        auto* box = shown->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(fieldNo));
        QVERIFY(box);
        // Where the first letter stands on screen, as a reader is told too.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface && iface->textInterface());
        if (box->text().isEmpty()) continue;
        const int start = box->mapFromGlobal(iface->textInterface()->characterRect(0).topLeft()).x();
        QVERIFY2(start >= 0 && start < box->width() / 2,
                 qPrintable(box->objectName() + " " + box->text() + " starts at " + QString::number(start)));
        for (QCheckBox* check : shown->findChildren<QCheckBox*>()) {
            if (check->y() != box->y()) continue;
            const int indicator = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check);
            const int indicatorRight = check->x() + indicator;
            // The text's first pixel lies right of the tick box drawn beside it.
            if (check->x() < box->x())
                QVERIFY2(box->x() + start >= indicatorRight,
                         qPrintable(box->objectName() + " " + box->text() + " under " + check->objectName()));
        }
    }
}

void TestLegibility::minusSignsClearOfTheAxis_data() {
    QTest::addColumn<qreal>("dpr");
    for (qreal dpr : {1.0, 1.25, 1.5, 2.0}) QTest::addRow("ratio %g", dpr) << dpr;
}

// The y axis's negative numbers start right of the axis, with a column of background between:
// "-1" must not read as "1".
void TestLegibility::minusSignsClearOfTheAxis() {
    QFETCH(qreal, dpr);
    PlotCanvas canvas;
    canvas.resize(QSize(669, 453), dpr, QSize(96, 96));
    plotGraph(PlotRequest{FunctionKind::Sine, 1, 1, 0, 0}, canvas);
    const QImage& image = canvas.image();
    auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    const int axisColumn = static_cast<int>(std::floor(7.0 * image.width() / 14.0));
    const int lineHeight = static_cast<int>(QFontMetricsF(plotLabelFont(QFont())).height() * dpr);
    for (int value = -4; value <= -1; ++value) {
        const int top = static_cast<int>(std::floor((5.0 - value) * image.height() / 10.0));
        bool minusSeen = false;
        // Below the tick's circle, within the label's line.
        for (int row = top + static_cast<int>(4 * dpr); row < std::min(image.height(), top + lineHeight); ++row) {
            int x = axisColumn - static_cast<int>(3 * dpr);
            while (x < image.width() && !dark(x, row)) ++x;
            while (x < image.width() && dark(x, row)) ++x;  // the axis
            if (x >= image.width()) continue;
            for (int after = x; after < std::min(image.width(), x + static_cast<int>(12 * dpr)); ++after) {
                if (!dark(after, row)) continue;
                minusSeen = true;
                break;
            }
        }
        QVERIFY2(minusSeen, qPrintable(QString::number(value)));
    }
}

void TestLegibility::focusIsSeenOnEveryStop_data() { addWindowRows(); }

// Tab through the window: at every stop the ring stands around the focused control, lies in
// the window's sight and is drawn dark.
void TestLegibility::focusIsSeenOnEveryStop() {
    QFETCH(QString, window);
    QFETCH(int, variantNumber);
    QWidget* shown = m_windows.open(window, variantNumber);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    auto* ring = shown->findChild<FocusRing*>();
    QVERIFY(ring);
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    QWidget* focused = first;
    for (int stop = 0; stop < 60; ++stop) {
        QTRY_COMPARE(ring->target(), focused);
        QVERIFY2(ring->isVisible(), qPrintable(focused->objectName()));
        const QRect around = QRect(ring->mapTo(shown, QPoint(0, 0)), ring->size());
        const QRect control = QRect(focused->mapTo(shown, QPoint(0, 0)), focused->size());
        QVERIFY2((control & shown->rect()).adjusted(-FocusRing::width, -FocusRing::width, FocusRing::width,
                                                    FocusRing::width).contains(around & shown->rect()),
                 qPrintable(focused->objectName()));
        QVERIFY2(around.intersects(shown->rect()), qPrintable(focused->objectName()));
        // The ring's dark outline, as the window shows it.
        const QImage image = shown->grab(around & shown->rect()).toImage();
        int darkPixels = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y : {0, image.height() - 1}) darkPixels += qGray(image.pixel(x, y)) < 64;
        QVERIFY2(darkPixels >= image.width() / 2, qPrintable(focused->objectName()));
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (focused == first) break;
    }
    QCOMPARE(focused, first);
}

QTEST_MAIN(TestLegibility)
#include "tst_legibility.moc"
