/*
 * Checks that the background pixmaps carry as many device pixels as the screen's scale calls for,
 * both when a window opens and after it moves between screens. Both tests take their windows and
 * unscaled sizes from the same rows. The open window is held in a shared fixture, which is emptied
 * after each row.
 */
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"

using namespace trigtest;
using namespace trigtest::test;

// The login and registration backgrounds have one device pixel to each pixel of the screen.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { m_windows.close(); }

    void sharpAtScreenScale_data();
    void sharpAtScreenScale();
    void followsWindowToAnotherScreen_data();
    void followsWindowToAnotherScreen();

private:
    void open(const QString& window);
    // Reads the label again at each call, so a pixmap replaced after a screen change is picked up.
    // A window must be open first.
    QPixmap picture() { return m_windows.window()->findChild<QLabel*>("Picture1")->pixmap(); }
    void addWindowRows();

    WindowFixture m_windows;
};

void TestPictures::open(const QString& window) {
    QVERIFY(QTest::qWaitForWindowExposed(m_windows.open(window)));
}

void TestPictures::addWindowRows() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");  // in pixels
    QTest::newRow("login") << "Form1" << QSize(700, 182);
    QTest::newRow("registration") << "Form2" << QSize(401, 449);
}

void TestPictures::sharpAtScreenScale_data() { addWindowRows(); }

void TestPictures::sharpAtScreenScale() {
    QFETCH(QString, window);
    QFETCH(QSize, size);
    open(window);
    const qreal ratio = m_windows.window()->devicePixelRatioF();
    // Run once more with QT_SCALE_FACTOR=2, the case that used to come out blurred.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    QCOMPARE(picture().devicePixelRatio(), ratio);
    // At a ratio of 2 the 700x182 login picture must hold 1400x364 pixels, yet still take up
    // 700x182 in the layout.
    QCOMPARE(picture().size(), size * ratio);
    QCOMPARE(picture().deviceIndependentSize(), QSizeF(size));
}

void TestPictures::followsWindowToAnotherScreen_data() { addWindowRows(); }

void TestPictures::followsWindowToAnotherScreen() {
    QFETCH(QString, window);
    QFETCH(QSize, size);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With equal scales the old pixmap would still match after the move, and the test would prove
    // nothing.
    if (screens.size() < 2 || screens.at(0)->devicePixelRatio() == screens.at(1)->devicePixelRatio())
        QSKIP("needs two screens of different scale (the offscreen platform's twoScreens.json)");
    open(window);
    // Visiting the second screen, the first and the second again covers the change of scale in
    // both directions.
    for (QScreen* screen : {screens.at(1), screens.at(0), screens.at(1)}) {
        m_windows.window()->windowHandle()->setScreen(screen);
        const qreal ratio = screen->devicePixelRatio();
        // Retried because the new picture may arrive only once events have been processed.
        QTRY_COMPARE(picture().devicePixelRatio(), ratio);
        QCOMPARE(picture().size(), size * ratio);
    }
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
