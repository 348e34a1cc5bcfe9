/*
 * Opens real windows on the current screen and compares rectangles in global coordinates. The
 * tests check that the teacher window's controls can be scrolled into view, that the registration
 * window covers none of five named login controls, and that the result notice leaves the question
 * sheet's scroll position alone. Each test builds its own TestEnvironment first, then its windows,
 * and measures only after waiting for them to be exposed, active or settled, because earlier
 * geometry may still change. Where the desktop's decoration matters, the assumed frame is added to
 * the window's own geometry.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/NoticePresenter.h"
#include "ui/TeacherWindow.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// The frame every desktop we run on draws around a window.
const QMargins frame(4, 30, 4, 4);

// In global coordinates and without any window frame, so the result can be compared directly with
// a screen's or another window's rectangle.
QRect onScreen(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

// Shows the notice as the program does, a real box, and closes it as the student would.
class ClosingPresenter : public NoticePresenter {
public:
    void present(const Notice& notice, QWidget* parent) override {
        ++shown;
        // The timer is started before the notice is presented: a box that runs its own event loop
        // holds up everything after the call until it closes, while the timer still fires inside
        // that loop.
        QTimer::singleShot(50, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        MessageBoxPresenter().present(notice, parent);
    }
    // Raised before the box opens, so a count of 1 does not yet mean the notice has gone.
    int shown = 0;
};

}  // namespace

// A 1366 × 768 laptop less its taskbar at 100 %, 125 % and 150 %: the screen this runs on.
class TestLaptopScales : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFonts(); }
    void everyTeacherControlIsReachable_data();
    void everyTeacherControlIsReachable();
    void theRegistrationLeavesTheLoginsExitInView();
    void theResultNoticeKeepsTheSheetWhereItWas();
};

void TestLaptopScales::everyTeacherControlIsReachable_data() {
    QTest::addColumn<bool>("maximised");
    QTest::newRow("as opened") << false;
    QTest::newRow("maximised") << true;
}

void TestLaptopScales::everyTeacherControlIsReachable() {
    QFETCH(bool, maximised);
    TestEnvironment env;
    TeacherWindow window(env.store(), env.presenter, QDate(2026, 12, 31));
    window.show();
    if (maximised) window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 10000);
    const QRect available = window.screen()->availableGeometry();
    // The frame adds 8 to the width and 34 to the height, so a 1000x600 window needs 1008x634 of
    // free screen. Maximised, only the window's own area is checked.
    if (!maximised) QVERIFY2(available.contains(window.geometry().marginsAdded(frame)), qPrintable(QString("%1x%2").arg(window.width()).arg(window.height())));
    QVERIFY(available.contains(window.geometry()));

    QList<QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Asks whether the control would show along with the window, so one merely scrolled out of
        // sight stays in the list while an explicitly hidden one is dropped.
        if (!control->isVisibleTo(&window)) continue;
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
            qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
            control->objectName() == "status")
            controls << control;
    }
    // Without a minimum count, a window that showed hardly any controls would pass the loop below
    // unnoticed.
    QVERIFY(controls.size() >= 15);
    auto* scroll = window.findChild<QScrollArea*>("teacherScroll");
    for (QWidget* control : controls) {
        // The line edits inside spin boxes and editable combo boxes are found as children too;
        // they are judged through the control that holds them.
        if (qobject_cast<QAbstractSpinBox*>(control->parentWidget()) || qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        // Never squeezed below what it needs, and brought into view by the scroll bars.
        QVERIFY2(control->width() >= control->minimumSizeHint().width() &&
                     control->height() >= control->minimumSizeHint().height(),
                 qPrintable(control->objectName()));
        // As a mouse user does: each scroll bar moved just enough to show the control, its
        // left end and then its right end when it is wider than the window (the status line).
        const QRect visible =
            scroll ? QRect(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size()) : onScreen(&window);
        // A control 1500 wide in a view of 1200 is checked in two parts, starting at 0 and at 300.
        // When it fits, both starts are 0 and the same part is checked twice.
        const int room = std::min(control->width(), visible.width());
        for (const int left : {0, control->width() - room}) {
            const QRect part(control->mapToGlobal(QPoint(left, 0)), QSize(room, control->height()));
            if (scroll) {
                // Measured within the scrolled content, where positions stay put as the bars move
                // and so can be set against the bars' values.
                const QRect inside(control->mapTo(scroll->widget(), QPoint(left, 0)), part.size());
                // With the bar at 0 and a span of 600, a part from 700 to 730 moves the bar to
                // 130. The start is handled last, so it wins if the part is longer than the span.
                const auto bring = [](QScrollBar* bar, int start, int end, int span) {
                    if (end - bar->value() > span) bar->setValue(end - span);
                    if (start < bar->value()) bar->setValue(start);
                };
                bring(scroll->horizontalScrollBar(), inside.left(), inside.left() + inside.width(),
                      scroll->viewport()->width());
                bring(scroll->verticalScrollBar(), inside.top(), inside.top() + inside.height(),
                      scroll->viewport()->height());
            }
            // Mapped afresh because scrolling has moved the control; only the size of the earlier
            // rectangle still holds.
            const QRect shown(control->mapToGlobal(QPoint(left, 0)), part.size());
            QVERIFY2(visible.contains(shown) && available.contains(shown),
                     qPrintable(QString("%1 at %2,%3 %4x%5 in %6,%7 %8x%9")
                                    .arg(control->objectName())
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(visible.x())
                                    .arg(visible.y())
                                    .arg(visible.width())
                                    .arg(visible.height())));
        }
    }
}

void TestLaptopScales::theRegistrationLeavesTheLoginsExitInView() {
    TestEnvironment env;
    Form1 login(env.context());
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    Form2 registration(env.context());
    registration.show();
    QVERIFY(QTest::qWaitForWindowExposed(&registration));
    const QRect available = login.screen()->availableGeometry();
    const QRect outer = registration.geometry().marginsAdded(frame);
    QVERIFY(available.contains(outer));
    for (const char* name : {"Command1", "Command2", "d1", "txt1", "txt2"}) {
        auto* control = login.findChild<QWidget*>(name);
        QVERIFY(control);
        QVERIFY2(!outer.intersects(onScreen(control)), name);
    }
}

void TestLaptopScales::theResultNoticeKeepsTheSheetWhereItWas() {
    TestEnvironment env;
    ClosingPresenter presenter;
    AppContext context = env.context();
    context.presenter = &presenter;
    auto* test = new Form3(context, env.startAttempt("petrov"), "petrov");
    // Becomes null if the form is destroyed, which lets the test make sure the form still exists
    // before reading its scroll bars again.
    const QPointer<Form3> alive(test);
    test->show();
    QVERIFY(QTest::qWaitForWindowActive(test));
    auto* finish = test->findChild<QAbstractButton*>("Command2");
    QTRY_VERIFY_WITH_TIMEOUT(finish->isEnabled(), 20000);
    auto* scroll = test->findChild<QScrollArea*>("sheetScroll");
    // Zero margins scroll no further than the button needs. The positions are recorded after this,
    // so any later difference comes from the click or the notice.
    scroll->ensureWidgetVisible(finish, 0, 0);
    const int vertical = scroll->verticalScrollBar()->value();
    const int horizontal = scroll->horizontalScrollBar()->value();
    QTest::mouseClick(finish, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(presenter.shown == 1, 20000);
    // The count rises before the box closes, so its closing is awaited separately. The pause after
    // that gives a late scroll, such as one from returning focus, time to happen.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::qWait(100);
    QVERIFY(alive);
    QCOMPARE(scroll->verticalScrollBar()->value(), vertical);
    QCOMPARE(scroll->horizontalScrollBar()->value(), horizontal);
    QVERIFY(QRect(scroll->viewport()->mapToGlobal(QPoint()), scroll->viewport()->size()).contains(onScreen(finish)));
    delete alive.data();
}

QTEST_MAIN(TestLaptopScales)
#include "tst_laptopscales.moc"
