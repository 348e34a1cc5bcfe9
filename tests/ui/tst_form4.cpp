#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "common/numberText.h"
#include "store/StoreError.h"

#include "testSupport.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/LinesBox.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {
const Notice historyShown{"Все  полученные  Вами оценки выведены  в левой части окна", "История  оценок",
                          Notice::Buttons::Ok, Notice::Icon::Warning};
const QString heading = "Полученные Вами оценки: ";
}  // namespace

class TestForm4 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFonts(); }
    void init();
    void cleanup();

    void captionsTextsAndFrame();
    void tabOrder();
    void historyPrintedTwice();
    void focusComesBackAfterHistory();
    void newestLinesStayInView();
    void testWindowOpensOnce();
    void eachTestWindowIsANewAttempt();
    void menuOwnsTestWindow();
    void exitForgetsCurrentUserAndEnds();
    void exitThatCannotForgetStillEnds();
    void historyRefusedWhenSeatFileNamesAnother();

private:
    template <typename T>
    T* control(const char* name) {
        return m_windows.child<T>(QString::fromLatin1(name));
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    // Presses a button whose step runs on the store's worker, and waits until it has ended.
    void press(const char* name) {
        const std::size_t before = env().presenter.presented().size();
        const int endsBefore = env().endCalls;
        click(name);
        QVERIFY(!control<QPushButton>(name)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(
            control<QPushButton>(name)->isEnabled() &&
                (env().presenter.presented().size() > before || env().endCalls > endsBefore),
            20000);
    }
    // Presses "Пройти  тестирование" while no test window is open: the attempt begins on the
    // store's worker, and the test window opens once it has.
    void pressTest() {
        click("Command1");
        QTRY_VERIFY_WITH_TIMEOUT(window()->testWindow() && control<QPushButton>("Command1")->isEnabled(), 20000);
    }
    QStringList statusLines() { return control<LinesBox>("statusLines")->lines(); }
    void storeResults() {
        RecordStore& store = env().store();
        store.replaceFile("kol.erm", {3LL});
        store.replaceFile("itog.erm", {std::string("ann"), std::string("4"), std::string("bob"),
                                       std::string("3"), std::string("ann"), std::string("5")});
        store.replaceFile("fam.erm", {std::string("ann")});
    }

    TestEnvironment& env() { return m_windows.env(); }
    Form4* window() const { return m_windows.window<Form4>(); }

    WindowFixture m_windows;
};

void TestForm4::init() { m_windows.open(QStringLiteral("Form4"), 1, "ann"); }

void TestForm4::cleanup() { m_windows.close(); }

void TestForm4::captionsTextsAndFrame() {
    QCOMPARE(window()->objectName(), "Form4");
    QCOMPARE(window()->windowTitle(), "Вход выполнен");
    QVERIFY(!(window()->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(window()->size(), QSize(415, 246));
    const std::pair<const char*, const char*> buttons[] = {{"Command1", "Пройти  тестирование"},
                                                           {"Command2", "Посмотреть историю оценок"},
                                                           {"Command3", "Выход"}};
    for (const auto& [name, text] : buttons) {
        auto* button = control<QPushButton>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QCOMPARE(control<QPushButton>("Command2")->geometry(), QRect(144, 104, 161, 33));
    QVERIFY(statusLines().isEmpty());
    // The lines stand left of the buttons.
    QVERIFY(control<QWidget>("statusLines")->geometry().right() < control<QWidget>("Command1")->x());
}

void TestForm4::tabOrder() {
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "Command1");
    for (const char* next : {"Command2", "Command3", "Command1"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestForm4::historyPrintedTwice() {
    storeResults();
    press("Command2");
    QCOMPARE(statusLines(), QStringList({heading, "4", "5"}));
    press("Command2");
    QCOMPARE(statusLines(), QStringList({heading, "4", "5", heading, "4", "5"}));
    // The notice a reader hears says the grades too.
    Notice heard = historyShown;
    heard.spoken = historyShown.text + ". Полученные Вами оценки: 4, 5.";
    QCOMPARE(env().presenter.notices(), (std::vector<Notice>{heard, heard}));
    QCOMPARE(env().presenter.presented().back().parentName, "Form4");
    QCOMPARE(env().endCalls, 0);
}

void TestForm4::focusComesBackAfterHistory() {
    storeResults();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    control<QWidget>("Command2")->setFocus();
    QTest::keyClick(control<QWidget>("Command2"), Qt::Key_Space);
    QVERIFY(!control<QPushButton>("Command2")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>("Command2")->isEnabled(), 20000);
    QCOMPARE(window()->focusWidget(), control<QWidget>("Command2"));
}

void TestForm4::newestLinesStayInView() {
    storeResults();
    auto* area = control<LinesBox>("statusLines");
    QScrollBar* bar = area->verticalScrollBar();
    while (bar->maximum() == 0 && statusLines().size() < 200 && !QTest::currentTestFailed())
        press("Command2");
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    press("Command2");
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(statusLines().last(), "5");
}

void TestForm4::testWindowOpensOnce() {
    pressTest();
    QPointer<Form3> test = window()->testWindow();
    QVERIFY(test && test->isVisible());
    click("Command1");
    QCOMPARE(window()->testWindow(), test.data());
    QCOMPARE(visibleWindows("Form3").size(), 1u);

    // A closed test window is gone; the next press opens a fresh one.
    test->close();
    QTRY_VERIFY(!test);
    QVERIFY(!window()->testWindow());
    pressTest();
    QVERIFY(window()->testWindow() && window()->testWindow()->isVisible());
    QCOMPARE(visibleWindows("Form3").size(), 1u);
}

void TestForm4::eachTestWindowIsANewAttempt() {
    // The first attempt draws variant 2, the second variant 5.
    auto draws = std::make_shared<int>(0);
    env().uniform = [draws] { return (*draws)++ % 2 == 0 ? 0.3f : 0.9f; };
    m_windows.adopt(new Form4(env().context(), "ann"));
    env().store().replaceFile("fam.erm", {std::string("ann")});

    for (const std::string& variantNumber : {numberText(2), numberText(5)}) {
        pressTest();
        QPointer<Form3> test = window()->testWindow();
        QVERIFY(test);
        QCOMPARE(test->findChild<QLineEdit*>("Text1")->text(), toQt(variantNumber));
        QVERIFY(test->findChild<QLineEdit*>("t260")->text().isEmpty());
        // The finish is a store step: the window waits for it.
        auto* finish = test->findChild<QPushButton*>("Command2");
        QTRY_VERIFY_WITH_TIMEOUT(finish->isEnabled(), 20000);
        QTest::mouseClick(finish, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(test->findChild<QLineEdit*>("t260")->text(), "1", 20000);
        test->close();
        QTRY_VERIFY(test.isNull());
    }
    // Both attempts were graded, one result each; the program went on.
    QCOMPARE(env().store().readValues("kol.erm", 1), std::vector<std::string>{"2"});
    QCOMPARE(env().presenter.presented().size(), 2u);
    QCOMPARE(env().endCalls, 0);
}

void TestForm4::menuOwnsTestWindow() {
    pressTest();
    QPointer<Form3> test = window()->testWindow();
    QVERIFY(test);
    // A window of its own, even with the menu as its parent.
    QCOMPARE(test->parentWidget(), window());
    QVERIFY(test->isWindow());
    QVERIFY(test->testAttribute(Qt::WA_DeleteOnClose));

    m_windows.deleteWindow();
    QVERIFY(test.isNull());
}

void TestForm4::exitForgetsCurrentUserAndEnds() {
    storeResults();
    press("Command3");
    QVERIFY(!env().temporary.exists("fam.erm"));
    QVERIFY(env().temporary.exists("itog.erm"));
    QCOMPARE(env().endCalls, 1);
    QVERIFY(env().presenter.presented().empty());
}

void TestForm4::exitThatCannotForgetStillEnds() {
    storeResults();
    env().store().setFaultHook([](RecordStore::Operation op, std::string_view file) {
        if (op == RecordStore::Operation::DeleteFile)
            throw StoreError(StoreError::Kind::Delete, std::string(file), "");
    });
    press("Command3");
    env().store().setFaultHook({});
    QVERIFY(env().temporary.exists("fam.erm"));
    QCOMPARE(env().presenter.presented().size(), 1u);
    QVERIFY(env().presenter.presented().front().notice.text.find("fam.erm") != std::string::npos);
    // Ended once, after the notice had been shown.
    QCOMPARE(env().noticesAtEnd, std::vector<std::size_t>{1});
}

// The menu lists the grades of the student who logged in, never of whoever the seat file names.
void TestForm4::historyRefusedWhenSeatFileNamesAnother() {
    storeResults();
    env().store().replaceFile("fam.erm", {std::string("bob")});
    const auto before = env().temporary.snapshot();
    press("Command2");
    QCOMPARE(statusLines(), QStringList{heading});
    QCOMPARE(env().presenter.presented().size(), 1u);
    const Notice& refused = env().presenter.presented().front().notice;
    QCOMPARE(refused.title, historyShown.title);
    QVERIFY(refused.text.find("Войдите в программу ещё раз") != std::string::npos);
    QCOMPARE(env().temporary.snapshot(), before);

    // A later login in this run hands the menu its student.
    window()->setStudent("bob");
    press("Command2");
    QCOMPARE(statusLines(), QStringList({heading, heading, "3"}));
}

QTEST_MAIN(TestForm4)
#include "tst_form4.moc"
