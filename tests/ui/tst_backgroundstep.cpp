/*
 * Starts chained, queued and abandoned steps on a small window and watches its buttons, the
 * override cursor and the callbacks. Where timing matters, the work blocks on a future that the
 * test fulfils later, so the window can be examined while a step is still running. The QTRY macros
 * turn the event loop while a result is awaited. Flags written by work are held in shared
 * pointers, while callbacks write to locals of the test.
 */
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ui/BackgroundStep.h"

using namespace trigtest;

namespace {

// A window with two buttons, one of them disabled by the window itself.
struct Window {
    // Declared first because the buttons below are built as its children; it deletes them too, so
    // the struct needs no destructor.
    QWidget widget;
    QPushButton* go = new QPushButton("go", &widget);
    QPushButton* off = new QPushButton("off", &widget);
    BackgroundStep* step = new BackgroundStep(&widget);

    Window() { off->setEnabled(false); }
    bool waiting() const { return !go->isEnabled() && QApplication::overrideCursor(); }
};

}  // namespace

class TestBackgroundStep : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, failed ones included, so no store
    // step runs on into the next case.
    void cleanup() { BackgroundStep::waitForStoreSteps(); }

    void chainedStepsKeepTheWindowWaiting_data();
    void chainedStepsKeepTheWindowWaiting();
    void storeStepsRunOneAtATimeInOrder();
    void abandonedStepNeverCallsBack();
};

// True picks startStoreStep and false picks start, so "hash" in a row name means a plain step.
void TestBackgroundStep::chainedStepsKeepTheWindowWaiting_data() {
    QTest::addColumn<bool>("firstOnStore");
    QTest::addColumn<bool>("secondOnStore");
    QTest::newRow("store, then hash") << true << false;
    QTest::newRow("hash, then store") << false << true;
    QTest::newRow("store, then store") << true << true;
}

void TestBackgroundStep::chainedStepsKeepTheWindowWaiting() {
    QFETCH(bool, firstOnStore);
    QFETCH(bool, secondOnStore);
    Window window;
    // Declared after window, so it is destroyed first. If a check fails early, destroying the
    // unfulfilled promise still makes the future ready and the blocked work can end.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool firstDone = false;
    std::vector<bool> cursorWhileDone;
    int result = 0;

    auto second = [&] {
        auto work = [released] {
            released.wait();
            return 2;
        };
        auto done = [&](int value) {
            cursorWhileDone.push_back(QApplication::overrideCursor() != nullptr);
            result = value;
        };
        if (secondOnStore)
            window.step->startStoreStep(work, done);
        else
            window.step->start(work, done);
    };
    auto firstDoneThen = [&](int) {
        cursorWhileDone.push_back(QApplication::overrideCursor() != nullptr);
        firstDone = true;
        // The second step starts inside the first one's callback, so by the time the test sees
        // firstDone the window must be waiting again.
        second();
    };
    if (firstOnStore)
        window.step->startStoreStep([] { return 1; }, firstDoneThen);
    else
        window.step->start([] { return 1; }, firstDoneThen);

    QVERIFY(window.waiting());
    QTRY_VERIFY_WITH_TIMEOUT(firstDone, 20000);
    // Between the two steps nothing may be pressed.
    QVERIFY(window.waiting());
    release.set_value();
    QTRY_COMPARE_WITH_TIMEOUT(result, 2, 20000);
    QVERIFY(window.go->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // A button the window had disabled stays so.
    QVERIFY(!window.off->isEnabled());
    // Outcomes are shown with the ordinary cursor: a notice may be open meanwhile.
    QCOMPARE(cursorWhileDone, (std::vector<bool>{false, false}));
}

// Two windows are used because the order must hold across separate BackgroundStep objects, not
// just within one.
void TestBackgroundStep::storeStepsRunOneAtATimeInOrder() {
    Window first;
    Window second;
    std::promise<void> secondBegan;
    auto overlapped = std::make_shared<bool>(false);
    auto order = std::make_shared<std::vector<std::string>>();
    std::vector<std::string> delivered;

    // The first step looks out for the second while it runs. Run one at a time, the second
    // cannot begin, so the first always waits out its look; run side by side, it is seen.
    first.step->startStoreStep(
        [order, overlapped, began = secondBegan.get_future().share()] {
            *overlapped = began.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
            order->push_back("first");
            return 1;
        },
        [&](int) { delivered.push_back("first"); });
    // The promise can't be copied, so a shared pointer carries it. Its future was taken above,
    // before this move; a moved-from promise would throw.
    second.step->startStoreStep(
        [order, began = std::make_shared<std::promise<void>>(std::move(secondBegan))] {
            began->set_value();
            order->push_back("second");
            return 2;
        },
        [&](int) { delivered.push_back("second"); });

    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), std::size_t(2), 20000);
    BackgroundStep::waitForStoreSteps();
    QVERIFY(!*overlapped);
    QCOMPARE(*order, (std::vector<std::string>{"first", "second"}));
    QCOMPARE(delivered, (std::vector<std::string>{"first", "second"}));
}

void TestBackgroundStep::abandonedStepNeverCallsBack() {
    auto window = std::make_unique<Window>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto ran = std::make_shared<bool>(false);
    bool called = false;
    window->step->startStoreStep(
        [released, ran] {
            released.wait();
            *ran = true;
            return 1;
        },
        [&](int) { called = true; });
    // The work is still blocked here, so the button and cursor must come back without waiting for
    // it.
    window->step->abandon();
    QVERIFY(window->go->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    release.set_value();
    BackgroundStep::waitForStoreSteps();
    // Gives a callback that was wrongly queued its chance to run; without this, called could be
    // false merely because no event was handled.
    QCoreApplication::processEvents();
    QVERIFY(*ran);
    QVERIFY(!called);
}

QTEST_MAIN(TestBackgroundStep)
#include "tst_backgroundstep.moc"
