#include <QtTest>

#include "ui/windowGeometry.h"

using trigtest::fittedClientRect;

class TestWindowGeometry : public QObject {
    Q_OBJECT
private slots:
    void fittedClientRect_data();
    void fittedClientRect();
    void twipsToPixels();
    void clearOfWindows_data();
    void clearOfWindows();
};

void TestWindowGeometry::fittedClientRect_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect laptop(0, 0, 1366, 740);
    const QRect wide(0, 0, 1920, 1050);
    // The test window: 990 x 601 at 154, 193.
    QTest::newRow("fits: given place stands")
        << QRect(154, 193, 990, 601) << wide << QRect(154, 193, 990, 601);
    QTest::newRow("too low: moved up just enough")
        << QRect(154, 193, 990, 601) << laptop << QRect(154, 740 - 1 - 4 - 600, 990, 601);
    QTest::newRow("off the right edge")
        << QRect(1000, 100, 500, 300) << laptop << QRect(1366 - 1 - 4 - 499, 100, 500, 300);
    QTest::newRow("taller than the screen: title bar stays reachable")
        << QRect(100, 100, 400, 900) << laptop << QRect(100, 30, 400, 900);
    QTest::newRow("screen not at the origin")
        << QRect(10, 10, 200, 100) << QRect(1920, 0, 1280, 1024) << QRect(1924, 30, 200, 100);
}

void TestWindowGeometry::fittedClientRect() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(::fittedClientRect(wanted, available, QMargins(4, 30, 4, 4)), expected);
}

void TestWindowGeometry::twipsToPixels() {
    QCOMPARE(trigtest::twipsRect(2310, 2895, 14850, 9015), QRect(154, 193, 990, 601));
    QCOMPARE(trigtest::px(255), 17);
}

void TestWindowGeometry::clearOfWindows_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // Beside the login window, 398 x 96 at 488, 298 (its place at every scale: it fits).
    const QRect registration(511, 437, 342, 222);
    QTest::newRow("100 %: fits, stays where it was drawn")
        << registration << QRect(0, 0, 1366, 728) << registration;
    QTest::newRow("125 %: moved up to fit, then above the login window")
        << registration << QRect(0, 0, 1093, 580) << QRect(511, 267 - 4 - 222 + 1, 342, 222);
    QTest::newRow("150 %: the same, with less room")
        << registration << QRect(0, 0, 911, 485) << QRect(511, 267 - 4 - 222 + 1, 342, 222);
    QTest::newRow("no room above or below: fitted, over it")
        << registration << QRect(0, 100, 1093, 300) << QRect(511, 399 - 4 - 221, 342, 222);
    QTest::newRow("clear of it once fitted: stays") << QRect(100, 600, 300, 100) << QRect(0, 0, 1093, 580)
                                                    << QRect(100, 580 - 1 - 4 - 99, 300, 100);
}

void TestWindowGeometry::clearOfWindows() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QMargins frame(4, 30, 4, 4);
    const QRect login = QRect(488, 298, 398, 96).marginsAdded(frame);
    const QRect fitted = trigtest::fittedClientRect(wanted, available, frame);
    const QRect placed = trigtest::clearOfWindows(fitted, wanted, available, frame, {login});
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed.marginsAdded(frame)));
}

QTEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
