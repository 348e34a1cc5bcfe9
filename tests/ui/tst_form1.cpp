/*
 * Drives the login window of a real Program with simulated keys and clicks, then compares what the
 * window shows with what reached the store, the notices and the count of program ends. Each test
 * gets its own TestEnvironment and Program from init. The password is checked on a worker, so a
 * test types, presses the button, lets the event loop run until the button is enabled again, and
 * only then reads the lines, the menu and fam.erm. Tests about the time in between hold that
 * worker step, act on the window, and release it.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "support/testSystem.h"
#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/LinesBox.h"
#include "ui/Program.h"
#include "ui/StatusLinesView.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

// Qt Test runs the private slots in the order declared here, with init and cleanup around each
// test and around each row of a data-driven one. A slot whose name ends in _data fills the table
// for the test it is named after and is not a test of its own.
class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFonts(); }
    void init();
    void cleanup();

    void captionsTextsAndFrame();
    void tabOrder();
    void logInOutcomes_data();
    void logInOutcomes();
    void secondAttemptReplacesLines();
    void windowWaitsWhilePasswordIsChecked();
    void goneWhileCheckingWritesNothing_data();
    void goneWhileCheckingWritesNothing();
    void twoLoginsOneMenu();
    void seatFileChangedAfterLoginGradesNobodyElse();
    void enterPressesNothing();
    void typingReplacesTheInitialLogin();
    void focusComesBackAfterTheCheck();
    void registrationOpensOnce();
    void exitEndsProgramAndKeepsCurrentUser();
    void ownEndClosesEveryWindow();
    void ownEndLeavesOtherWindowsOpen();
    void windowSystemCannotCloseIt();
    void fontsDebianLacks_data();
    void fontsDebianLacks();

private:
    // Looks the child up afresh through m_program on each call, so it follows a test that replaces
    // m_program. The result is null when no child has both this name and this type. It must not be
    // called once the login window has been deleted.
    template <typename T>
    T* control(const char* name) {
        return m_program->loginWindow()->findChild<T*>(name);
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    // Presses ВХОД and waits until the outcome is shown: the password is checked on a worker.
    void pressEnter() {
        // The button must already be disabled when this returns, as
        // windowWaitsWhilePasswordIsChecked verifies. Otherwise the wait below would pass at once
        // and the caller would read the lines of an earlier attempt.
        click("d1");
        // A failed wait returns from this helper only: the failure is recorded, but the calling
        // test goes on with its next line.
        QTRY_VERIFY(control<QPushButton>("d1")->isEnabled());
    }
    // True only if all three buttons are in the asked state. buttonsEnabled(false) is therefore
    // not the opposite of buttonsEnabled(true): with one button enabled and two disabled, both
    // return false.
    bool buttonsEnabled(bool enabled) {
        for (const char* name : {"d1", "Command2", "Command1"})
            if (control<QPushButton>(name)->isEnabled() != enabled) return false;
        return true;
    }
    QStringList statusLines() { return control<StatusLinesView>("statusLines")->lines(); }

    // Declared before m_program and so destroyed after it, because the program runs on the context
    // this environment hands out.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Program> m_program;
};

void TestForm1::init() {
    m_env = std::make_unique<TestEnvironment>();
    // The false for bob keeps his password in the clear, which one row of logInOutcomes relies on.
    // The last account matches the texts the window opens with, so pressing the button with
    // nothing typed logs in.
    storeAccounts(m_env->store(), {{"ann", "secret"}, {"bob", "bobpass", false}, {"логин", "пароль"}});
    m_program = std::make_unique<Program>(m_env->context());
    m_program->start();
}

void TestForm1::cleanup() {
    // The program goes first, while the environment behind its context still exists.
    m_program.reset();
    m_env.reset();
}

void TestForm1::captionsTextsAndFrame() {
    Form1* window = m_program->loginWindow();
    QCOMPARE(window->objectName(), "Form1");
    QCOMPARE(window->windowTitle(), "Вход в систему");
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(window->size(), QSize(398, 96));

    QCOMPARE(control<QLineEdit>("txt1")->text(), "логин");
    QCOMPARE(control<QLineEdit>("txt1")->echoMode(), QLineEdit::Normal);
    QCOMPARE(control<QLineEdit>("txt2")->text(), "пароль");
    QCOMPARE(control<QLineEdit>("txt2")->echoMode(), QLineEdit::Password);
    QCOMPARE(control<QLineEdit>("txt1")->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(control<QLineEdit>("txt1")->geometry(), QRect(40, 16, 185, 28));

    const std::pair<const char*, const char*> buttons[] = {
        {"d1", "ВХОД"}, {"Command2", "Регистрация"}, {"Command1", "Выход"}};
    for (const auto& [name, text] : buttons) {
        auto* button = control<QPushButton>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), text);
        // Neither kind of default may be set, or Enter in a text box could press a button, which
        // enterPressesNothing rules out.
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QVERIFY(control<QPushButton>("d1")->font().bold());

    auto* picture = control<QLabel>("Picture1");
    QVERIFY(picture);
    // Picture and label are both larger than the window of 398 by 96, which clips whatever lies
    // beyond its edges.
    QCOMPARE(picture->pixmap().size(), QSize(700, 182));
    QCOMPARE(picture->geometry(), QRect(0, 0, 569, 97));
    QVERIFY(statusLines().isEmpty());
}

void TestForm1::tabOrder() {
    Form1* window = m_program->loginWindow();
    // No widget of the window has the application's focus until the window is active, so the loop
    // below would have nothing to send Tab to.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("txt1"));
    // Each key goes to whichever widget took the focus from the one before. Ending on txt1, where
    // the loop began, shows that the order closes into a ring and that the picture is one of its
    // stops.
    for (const char* next : {"txt2", "d1", "Command2", "Command1", "Picture1", "txt1"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestForm1::logInOutcomes_data() {
    QTest::addColumn<QString>("login");  // a null string keeps the text the window opens with
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("menuOpens");

    // The empty first entry is a line of its own, so a known login gives three lines and an
    // unknown one two.
    const QStringList found{"", "ИМЯ  НАЙДЕНО", "ВХОД  ВЫПОЛНЕН"};
    const QStringList wrong{"", "ИМЯ  НАЙДЕНО", "ВХОД  НЕ  ВЫПОЛНЕН"};
    const QStringList unknown{"", "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН"};
    QTest::newRow("right password") << "ann"
                                    << "secret" << found << true;
    QTest::newRow("password kept in the clear") << "bob"
                                                << "bobpass" << found << true;
    // A prefix of the right password, so a comparison that stopped at the shorter length would let
    // it in.
    QTest::newRow("wrong password") << "ann"
                                    << "secre" << wrong << false;
    QTest::newRow("another account's password") << "ann"
                                                << "bobpass" << wrong << false;
    // Logins are matched with their case: ann exists and this is her password, yet Ann is unknown.
    QTest::newRow("login in another case") << "Ann"
                                           << "secret" << unknown << false;
    QTest::newRow("unknown login") << "carol"
                                   << "secret" << unknown << false;
    // QString() is null and not merely empty, which is what logInOutcomes asks with isNull()
    // before it types anything.
    QTest::newRow("initial texts") << QString() << QString() << found << true;
}

void TestForm1::logInOutcomes() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QStringList, lines);
    QFETCH(bool, menuOpens);

    if (!login.isNull()) typeInto(control<QLineEdit>("txt1"), login);
    if (!password.isNull()) typeInto(control<QLineEdit>("txt2"), password);
    pressEnter();

    QCOMPARE(statusLines(), lines);
    QVERIFY(m_env->presenter.presented().empty());
    QCOMPARE(visibleWindows("Form4").size(), menuOpens ? 1u : 0u);
    // The seat file appears exactly when the login succeeds; a refused attempt must not leave one
    // behind.
    QCOMPARE(m_env->temporary.exists("fam.erm"), menuOpens);
    if (menuOpens) {
        const QString typed = login.isNull() ? QString("логин") : login;
        QCOMPARE(toQt(m_env->store().readValues("fam.erm", 1).at(0)), typed);
    }
    // The login window stays open beside the menu, which is what makes a second login possible in
    // twoLoginsOneMenu.
    QVERIFY(m_program->loginWindow()->isVisible());
    QCOMPARE(m_env->endCalls, 0);
}

void TestForm1::secondAttemptReplacesLines() {
    typeInto(control<QLineEdit>("txt1"), "nobody");
    pressEnter();
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "wrong");
    pressEnter();
    // The unknown login gave two lines and the wrong password gives three; if the lines piled up
    // there would be five.
    QCOMPARE(statusLines(), QStringList({"", "ИМЯ  НАЙДЕНО", "ВХОД  НЕ  ВЫПОЛНЕН"}));
    // The lines are the window's own, not paint left on its surface.
    m_program->loginWindow()->repaint();
    QCOMPARE(statusLines().size(), 3);
}

void TestForm1::windowWaitsWhilePasswordIsChecked() {
    // Made before the press, since a spy counts only the signals emitted after it was connected.
    QSignalSpy menu(m_program->loginWindow(), &Form1::menuRequested);
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    // The store step is held before it begins, so that the window is seen while it runs.
    m_env->lab.hold();
    click("d1");

    // The check runs on a worker; until it is done the buttons wait and nothing is stored.
    QVERIFY(buttonsEnabled(false));
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(statusLines().isEmpty());
    QVERIFY(!m_env->temporary.exists("fam.erm"));
    // A second press, and Exit, do nothing meanwhile.
    click("d1");
    click("Command1");
    m_env->lab.release();

    QTRY_VERIFY(buttonsEnabled(true));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(statusLines(), QStringList({"", "ИМЯ  НАЙДЕНО", "ВХОД  ВЫПОЛНЕН"}));
    // One signal although the button was clicked twice, and no end of the program below although
    // Exit was clicked: clicks on disabled buttons are dropped, not kept until the release.
    QCOMPARE(menu.count(), 1);
    QCOMPARE(m_env->store().readValues("fam.erm", 1), std::vector<std::string>{"ann"});
    QCOMPARE(m_env->endCalls, 0);
}

void TestForm1::goneWhileCheckingWritesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("window closed") << "closed";
    QTest::newRow("window deleted") << "deleted";
    QTest::newRow("program ended") << "ended";
}

void TestForm1::goneWhileCheckingWritesNothing() {
    QFETCH(QString, how);
    // The environment's endProgram records the call. When it is null, Program supplies its own,
    // which closes the program's windows, and this row needs that one. The new program works on
    // the store that init filled, so the accounts are still there.
    if (how == "ended") {
        AppContext context = m_env->context();
        context.endProgram = nullptr;
        m_program = std::make_unique<Program>(context);
        m_program->start();
    }
    // Becomes null when the window is deleted, so the last checks can tell whether there is still
    // a window to ask.
    QPointer<Form1> window = m_program->loginWindow();
    QSignalSpy menu(window.data(), &Form1::menuRequested);
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    m_env->lab.hold();
    click("d1");
    QVERIFY(buttonsEnabled(false));

    if (how == "closed") window->close();
    if (how == "deleted") delete window.data();
    if (how == "ended") m_program->context().endProgram();
    // Let the worker finish and whatever it would deliver arrive.
    m_env->lab.release();
    // The release has to come before this wait, because a step that is still held cannot end.
    BackgroundStep::waitForStoreSteps();
    // Without this turn of the event loop the checks below could pass merely because a queued
    // result had not arrived yet.
    QCoreApplication::processEvents();

    QVERIFY(!m_env->temporary.exists("fam.erm"));
    QCOMPARE(menu.count(), 0);
    QVERIFY(m_env->presenter.presented().empty());
    QVERIFY(!QApplication::overrideCursor());
    // statusLines() looks inside the window, so it may be called only while the window exists.
    if (window) {
        QVERIFY(!window->isVisible());
        QVERIFY(statusLines().isEmpty());
    }
}

void TestForm1::twoLoginsOneMenu() {
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    pressEnter();
    // Kept for the comparison below: the second login must reuse this very window and change its
    // student, not open another.
    Form4* menu = m_program->menuWindow();
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(menu->student(), "ann");

    typeInto(control<QLineEdit>("txt1"), "bob");
    typeInto(control<QLineEdit>("txt2"), "bobpass");
    pressEnter();
    QCOMPARE(m_program->menuWindow(), menu);
    QCOMPARE(visibleWindows("Form4").size(), 1u);
    QCOMPARE(m_env->store().readValues("fam.erm", 1), std::vector<std::string>{"bob"});
    QCOMPARE(menu->student(), "bob");
}

// A student who writes another login into the seat file after logging in is still graded as
// themselves: the finish and the history refuse until they log in again, and record nothing.
void TestForm1::seatFileChangedAfterLoginGradesNobodyElse() {
    // An earlier result of bob's, so a grade given to the wrong person would show up beside it in
    // itog.erm at the end.
    m_env->temporary.record({{"bob", "4"}});
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    pressEnter();
    Form4* menu = m_program->menuWindow();
    QVERIFY(menu);
    // The edit comes before the snapshot, so any later difference can only be something the
    // program wrote.
    m_env->store().replaceFile("fam.erm", {std::string("bob")});
    const auto before = m_env->temporary.snapshot();

    auto* history = menu->findChild<QPushButton*>("Command2");
    QTest::mouseClick(history, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(history->isEnabled() && m_env->presenter.presented().size() == 1, 20000);
    // Only the heading is there: bob's grade is on record, but it is not shown to whoever sits in
    // ann's menu.
    QCOMPARE(menu->findChild<LinesBox*>("statusLines")->lines(), QStringList{"Полученные Вами оценки: "});
    const Notice historyRefused = m_env->presenter.presented().back().notice;
    QVERIFY(historyRefused.text.find("Войдите в программу ещё раз") != std::string::npos);
    QCOMPARE(m_env->temporary.snapshot(), before);

    QTest::mouseClick(menu->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // The attempt begins on the store's worker; the test window opens after it.
    QTRY_VERIFY_WITH_TIMEOUT(menu->testWindow(), 20000);
    QPointer<Form3> test = menu->testWindow();
    QVERIFY(test);
    // The start is recorded with its variant as the attempt begins; the refused finish adds nothing.
    const auto started = m_env->temporary.snapshot();
    auto* finish = test->findChild<QPushButton*>("Command2");
    // The argument is the total of notices since the test began, not those of one press: the
    // refused history is 1, the refused finish 2 and the graded finish 3.
    auto finishTest = [&](std::size_t shown) {
        QTest::mouseClick(finish, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(finish->isEnabled() && m_env->presenter.presented().size() == shown, 20000);
    };
    finishTest(2);
    const Notice finishRefused = m_env->presenter.presented().back().notice;
    QCOMPARE(finishRefused.title, "Оценка не выставлена");
    QVERIFY(finishRefused.text.find("«ann»") != std::string::npos);
    QVERIFY(finishRefused.text.find("Войдите в программу ещё раз") != std::string::npos);
    QVERIFY(test->findChild<QLineEdit*>("t260")->text().isEmpty());
    QCOMPARE(m_env->temporary.snapshot(), started);
    QCOMPARE(m_env->endCalls, 0);

    // Logged in again, the open attempt is graded under her own login.
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    pressEnter();
    finishTest(3);
    QCOMPARE(m_env->presenter.presented().back().notice.title, "Конец  тестирования");
    // bob's 4 is untouched, and ann gets a 2 because no answer was ticked.
    QCOMPARE(m_env->temporary.lines("itog.erm"), (std::vector<std::string>{"bob", "4", "ann", "2"}));
}

void TestForm1::enterPressesNothing() {
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are tried.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(control<QLineEdit>("txt2"), Qt::Key(key));
    QVERIFY(buttonsEnabled(true));  // no check was started either
    QVERIFY(statusLines().isEmpty());
    QVERIFY(!m_program->menuWindow());
    QVERIFY(!m_program->registrationWindow());
    QCOMPARE(m_env->endCalls, 0);
}

// Right after the window opens, what the student types is their login, not "логин" and more.
void TestForm1::typingReplacesTheInitialLogin() {
    QVERIFY(QTest::qWaitForWindowActive(m_program->loginWindow()));
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("txt1"));
    // The test selects nothing itself. The text is replaced only if the window opened with it
    // selected; otherwise the keys would be added to "логин".
    QTest::keyClicks(QApplication::focusWidget(), "petrov");
    QCOMPARE(control<QLineEdit>("txt1")->text(), "petrov");
}

// ВХОД pressed from the keyboard waits disabled while the password is checked; Qt moves the
// focus on meanwhile, and it comes back to the button once the check has ended.
void TestForm1::focusComesBackAfterTheCheck() {
    QVERIFY(QTest::qWaitForWindowActive(m_program->loginWindow()));
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    control<QWidget>("d1")->setFocus();
    QTest::keyClick(control<QWidget>("d1"), Qt::Key_Space);
    QVERIFY(!control<QPushButton>("d1")->isEnabled());
    QTRY_VERIFY(control<QPushButton>("d1")->isEnabled());
    QVERIFY(m_program->menuWindow());
    // Asked of the window and not of QApplication: the menu has opened by now and may be the
    // active window, while the login window still remembers its own focus widget.
    QCOMPARE(m_program->loginWindow()->focusWidget(), control<QWidget>("d1"));
}

void TestForm1::registrationOpensOnce() {
    click("Command2");
    Form2* registration = m_program->registrationWindow();
    QVERIFY(registration && registration->isVisible());
    click("Command2");
    QCOMPARE(m_program->registrationWindow(), registration);
    QCOMPARE(visibleWindows("Form2").size(), 1u);
    // Modeless: the login window still takes presses.
    pressEnter();
    // Three lines, because the texts the window opens with belong to a stored account.
    QCOMPARE(statusLines().size(), 3);
}

void TestForm1::exitEndsProgramAndKeepsCurrentUser() {
    // Written straight into the store, so that a user is on record without a login and the last
    // check can see that Exit leaves the file alone.
    m_env->store().replaceFile("fam.erm", {std::string("ann")});
    click("Command1");
    QCOMPARE(m_env->endCalls, 1);
    QVERIFY(m_env->presenter.presented().empty());
    QVERIFY(m_env->temporary.exists("fam.erm"));
}

void TestForm1::ownEndClosesEveryWindow() {
    AppContext context = m_env->context();
    // This test is about the program's own way of ending, so the environment's is taken out before
    // Program is built.
    context.endProgram = nullptr;
    m_program = std::make_unique<Program>(context);
    m_program->start();
    click("Command2");
    typeInto(control<QLineEdit>("txt1"), "ann");
    typeInto(control<QLineEdit>("txt2"), "secret");
    pressEnter();
    QCOMPARE(visibleWindows("Form2").size(), 1u);
    QCOMPARE(visibleWindows("Form4").size(), 1u);
    QTest::mouseClick(m_program->menuWindow()->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // The press only starts the attempt on a worker, so the menu has no test window to give until
    // that step is done.
    QTRY_VERIFY_WITH_TIMEOUT(m_program->menuWindow()->testWindow(), 20000);
    QPointer<Form3> test = m_program->menuWindow()->testWindow();
    QVERIFY(test && test->isVisible());

    click("Command1");
    for (const char* name : {"Form1", "Form2", "Form3", "Form4"})
        QVERIFY2(visibleWindows(name).empty(), name);
    // The closed test window deletes itself, as when the student closes it.
    QTRY_VERIFY(test.isNull());
}

void TestForm1::ownEndLeavesOtherWindowsOpen() {
    AppContext context = m_env->context();
    context.endProgram = nullptr;
    m_program = std::make_unique<Program>(context);
    m_program->start();
    // A window of the same process that the program did not make.
    QWidget other;
    other.setObjectName("other");
    other.show();

    click("Command1");
    QVERIFY(visibleWindows("Form1").empty());
    // An end that closed all top-level windows of the application would have taken this one too.
    QCOMPARE(visibleWindows("other").size(), 1u);
}

void TestForm1::windowSystemCannotCloseIt() {
    // No close box: a close asked for by the window system (Alt+F4) is refused.
    QWidget* login = m_program->loginWindow();
    // The spontaneous flag decides the answer: window->close() in goneWhileCheckingWritesNothing
    // sends its event without the flag, and there the window does close.
    QCloseEvent fromWindowSystem;
    QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
    QCoreApplication::instance()->notify(login, &fromWindowSystem);  // sendEvent would clear the flag
    QVERIFY(!fromWindowSystem.isAccepted());
    QVERIFY(login->isVisible());
    QCOMPARE(m_env->endCalls, 0);
}

void TestForm1::fontsDebianLacks_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans";
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("Arial Black") << "Arial Black"
                                 << "Nimbus Sans";
    QTest::newRow("Monotype Corsiva") << "Monotype Corsiva"
                                      << "Z003";
}

void TestForm1::fontsDebianLacks() {
    if (onWindows()) QSKIP("the faces that stand in for missing fonts are fontconfig's choice, on Debian");
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    // fontconfig may add the foundry: "Z003 [urw]".
    const QString family = QFontInfo(QFont(asked)).family();
    // QFontInfo gives the family really chosen, where QFont would repeat the name asked for. The
    // space and bracket keep the prefix match narrow: "Z003 [urw]" passes, "Z003X" would not.
    QVERIFY2(family == shown || family.startsWith(shown + " ["), qPrintable(family));
}

// Makes the QApplication and runs the class. The moc include after it is needed because a Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
