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
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() {
        m_window.reset();
        m_env.reset();
    }

    void sharpAtScreenScale_data();
    void sharpAtScreenScale();
    void followsWindowToAnotherScreen_data();
    void followsWindowToAnotherScreen();

private:
    void open(const QString& window);
    QPixmap picture() { return m_window->findChild<QLabel*>("Picture1")->pixmap(); }
    void addWindowRows();

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
};

void TestPictures::open(const QString& window) {
    if (window == "Form1") m_window = std::make_unique<Form1>(m_env->context());
    if (window == "Form2") m_window = std::make_unique<Form2>(m_env->context());
    QVERIFY(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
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
    const qreal ratio = m_window->devicePixelRatioF();
    // Run once more with QT_SCALE_FACTOR=2, the case that used to come out blurred.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    QCOMPARE(picture().devicePixelRatio(), ratio);
    QCOMPARE(picture().size(), size * ratio);
    QCOMPARE(picture().deviceIndependentSize(), QSizeF(size));
}

void TestPictures::followsWindowToAnotherScreen_data() { addWindowRows(); }

void TestPictures::followsWindowToAnotherScreen() {
    QFETCH(QString, window);
    QFETCH(QSize, size);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2 || screens.at(0)->devicePixelRatio() == screens.at(1)->devicePixelRatio())
        QSKIP("needs two screens of different scale (the offscreen platform's twoScreens.json)");
    open(window);
    for (QScreen* screen : {screens.at(1), screens.at(0), screens.at(1)}) {
        m_window->windowHandle()->setScreen(screen);
        const qreal ratio = screen->devicePixelRatio();
        QTRY_COMPARE(picture().devicePixelRatio(), ratio);
        QCOMPARE(picture().size(), size * ratio);
    }
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
