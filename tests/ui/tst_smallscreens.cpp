/*
 * Checks that the windows fit the screen they are run on and that the test form stays usable where
 * its sheet has to scroll. Each test opens a window through a shared fixture, which is closed
 * again after each test or data row. Positions are mapped into the window's coordinates and
 * compared with the scroll area's viewport, after moving the scroll bars or pressing Tab. The
 * screen itself is not set here, so the same checks run on whatever size the platform reports.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "testSupport.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// What a student must reach to take the test: every answer, the plotter's inputs and buttons,
// the plot area and the finish.
QStringList neededControls() {
    // These are object names and must match the form's exactly, odd spellings included, since the
    // controls are looked up by them. There are 32: 21 answers and 11 others.
    QStringList names;
    for (int checkNo = 1; checkNo <= 21; ++checkNo) names << QStringLiteral("Check%1").arg(checkNo);
    names << "Command2" << "txt5" << "txt2" << "txt3" << "txt6" << "Option1" << "Option2" << "Option3"
          << "cmd1" << "Comman3(0)" << "picGraph";
    return names;
}

}  // namespace

// Run on the desktop screen and on the logical screens of school laptops at 125 %.
class TestSmallScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; the fonts have to be in place before any window is laid out, as
    // text sizes affect the layout.
    void initTestCase() { setUpFonts(); }
    void cleanup() { m_windows.close(); }

    void everyWindowFitsItsScreen_data();
    void everyWindowFitsItsScreen();
    void everyControlCanBeReached_data();
    void everyControlCanBeReached();
    void tabScrollsTheFocusIntoView();
    void desktopShowsTheWholeSheet();

private:
    WindowFixture m_windows;
};

void TestSmallScreens::everyWindowFitsItsScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("maximised");
    for (const char* name : {"Form1", "Form2", "Form3", "Form4"}) {
        // Gives five rows: four windows as opened, and Form3 once more maximised.
        QTest::addRow("%s as opened", name) << name << false;
        if (QString::fromLatin1(name) == "Form3") QTest::addRow("%s maximised", name) << name << true;
    }
}

// The whole window, its frame included, lies within the screen's free area.
void TestSmallScreens::everyWindowFitsItsScreen() {
    QFETCH(QString, window);
    QFETCH(bool, maximised);
    QWidget* shown = m_windows.open(window);
    if (maximised) shown->showMaximized();
    const QRect available = shown->screen()->availableGeometry();
    // Retried, because the frame and the maximised size can arrive after the window is shown.
    QTRY_VERIFY2(available.contains(shown->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(shown->frameGeometry().x())
                                .arg(shown->frameGeometry().y())
                                .arg(shown->frameGeometry().width())
                                .arg(shown->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
}

void TestSmallScreens::everyControlCanBeReached_data() {
    QTest::addColumn<bool>("maximised");
    QTest::newRow("as opened") << false;
    QTest::newRow("maximised") << true;
}

// Scrolled to with the scroll bars, each control the student needs stands wholly inside the window's visible part.
void TestSmallScreens::everyControlCanBeReached() {
    QFETCH(bool, maximised);
    QWidget* shown = m_windows.open(QStringLiteral("Form3"));
    if (maximised) {
        shown->showMaximized();
        QTRY_VERIFY(shown->isMaximized());
    }
    auto* scroll = m_windows.child<QScrollArea>(QStringLiteral("sheetScroll"));
    // Taken once for all controls: scrolling moves the sheet under the viewport, not the viewport.
    const QRect visible = QRect(scroll->viewport()->mapTo(shown, QPoint(0, 0)), scroll->viewport()->size());
    QVERIFY(shown->rect().contains(visible));
    for (const QString& name : neededControls()) {
        QWidget* control = m_windows.child(name);
        // As a mouse user does: each scroll bar moved just enough to show the control.
        const QRect onSheet(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
        // With 500 pixels of room and the bar at 0, a control from 480 to 560 moves the bar to 60.
        // With the bar at 300, one starting at 100 moves it back to 100. The start is handled
        // last, so a control larger than the room shows its beginning and then fails the check
        // below.
        auto bring = [](QScrollBar* bar, int start, int end, int room) {
            if (end - bar->value() > room) bar->setValue(end - room);
            if (start < bar->value()) bar->setValue(start);
        };
        // The end is left plus width because QRect::right() is one less than that.
        bring(scroll->horizontalScrollBar(), onSheet.left(), onSheet.left() + onSheet.width(), visible.width());
        bring(scroll->verticalScrollBar(), onSheet.top(), onSheet.top() + onSheet.height(), visible.height());
        // Mapped again after scrolling, as the control has moved within the window.
        const QRect place(control->mapTo(shown, QPoint(0, 0)), control->size());
        QVERIFY2(visible.contains(place),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, visible %6x%7")
                                .arg(name)
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(visible.width())
                                .arg(visible.height())));
    }
}

// From the keyboard alone: each Tab brings the control it reaches into view.
void TestSmallScreens::tabScrollsTheFocusIntoView() {
    QWidget* shown = m_windows.open(QStringLiteral("Form3"));
    // Without an active window QApplication::focusWidget() may be null, and the key clicks need a
    // target.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    auto* scroll = m_windows.child<QScrollArea>(QStringLiteral("sheetScroll"));
    const QRect visible = QRect(scroll->viewport()->mapTo(shown, QPoint(0, 0)), scroll->viewport()->size());
    QWidget* first = QApplication::focusWidget();
    QWidget* focused = first;
    // Ends when the focus is back at its start; the limit of 40 stops a chain that never returns
    // there.
    for (int stop = 0; stop < 40; ++stop) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (focused == first) break;
        const QRect place(focused->mapTo(shown, QPoint(0, 0)), focused->size());
        // Partly visible is enough here, unlike in everyControlCanBeReached.
        QVERIFY2(visible.intersects(place), qPrintable(focused->objectName()));
    }
}

// On a screen the window fits, nothing scrolls: the sheet is the window's whole inside.
void TestSmallScreens::desktopShowsTheWholeSheet() {
    QWidget* shown = m_windows.open(QStringLiteral("Form3"));
    const QSize sheet(990, 601);
    // Sets aside 4 pixels at the sides and bottom and 30 at the top for the window's frame, so the
    // free area must be at least 998 by 635; otherwise the test is skipped.
    const QSize room = shown->screen()->availableGeometry().marginsRemoved(QMargins(4, 30, 4, 4)).size();
    if (room.width() < sheet.width() || room.height() < sheet.height())
        QSKIP("the screen is smaller than the test window");
    auto* scroll = m_windows.child<QScrollArea>(QStringLiteral("sheetScroll"));
    QCOMPARE(shown->size(), sheet);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // Fixes the plot area's place on the unscrolled sheet; a layout change that shifts it has to
    // update this point.
    QCOMPARE(m_windows.child(QStringLiteral("picGraph"))->mapTo(shown, QPoint(0, 0)), QPoint(312, 136));
}

QTEST_MAIN(TestSmallScreens)
#include "tst_smallscreens.moc"
