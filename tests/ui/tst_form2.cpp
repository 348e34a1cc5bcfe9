/*
 * Fills in and submits the registration window, then checks its four marks, the notice, the
 * recorded end of the program and the store files. WindowFixture opens a new Form2 for each test
 * and gives access to the environment behind it. The password is hashed on a worker, so press()
 * waits for the button to come back before the outcome is read. Tests about the wait itself hold
 * the store step and use click(), which returns at once.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <array>
#include <memory>

#include "testSupport.h"
#include "ui/Form2.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {
// Compared with the presented notices as they stand, so the wording counts, even the doubled
// spaces in the text of registered.
const Notice duplicateLogin{"Такой ЛОГИН уже есть", "Ошибка регистрации", Notice::Buttons::Ok,
                            Notice::Icon::Warning};
const Notice registered{
    "Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим ЛОГИНОМ  и  ПАРОЛЕМ",
    "Регистрация успешно закончена", Notice::Buttons::Ok, Notice::Icon::Warning};
// Both lists run in the order surname, first name, login, password. fill(), marks() and the table
// rows depend on it: entry i of a row belongs to entry i here.
const char* const fieldNames[] = {"t1", "t2", "t3", "t4"};
const char* const markNames[] = {"xt1", "xt2", "xt3", "xt4"};
}  // namespace

class TestForm2 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFonts(); }
    void init();
    void cleanup();

    void captionsTextsAndFrame();
    void focusAndTabOrder();
    void marksOfOnePress_data();
    void marksOfOnePress();
    void marksStayUntilOverwritten();
    void duplicateLoginIsRefused();
    void successEndsProgramAfterNotice();
    void doublePressRegistersOnce();
    void goneWhileHashingWritesNothing_data();
    void goneWhileHashingWritesNothing();

private:
    template <typename T>
    T* control(const char* name) {
        return m_windows.child<T>(QString::fromLatin1(name));
    }
    // Needs four texts, one for each field; a shorter list would be indexed past its end.
    void fill(const QStringList& texts) {
        for (int i = 0; i < 4; ++i) typeInto(control<QLineEdit>(fieldNames[i]), texts[i]);
    }
    void click() { QTest::mouseClick(control<QPushButton>("Command55"), Qt::LeftButton); }
    // Presses the button and waits until the outcome is shown: the password is hashed on a worker.
    void press() {
        click();
        // Waits for the button and not for a notice or a mark, because a press with an empty field
        // brings no notice and may leave the marks as they were.
        QTRY_VERIFY(control<QPushButton>("Command55")->isEnabled());
    }
    QStringList marks() {
        QStringList result;
        for (const char* name : markNames) result << control<QLineEdit>(name)->text();
        return result;
    }

    TestEnvironment& env() { return m_windows.env(); }
    // Null once the window has been deleted, which goneWhileHashingWritesNothing checks before it
    // reads the marks.
    Form2* window() const { return m_windows.window<Form2>(); }

    WindowFixture m_windows;
};

void TestForm2::init() { m_windows.open(QStringLiteral("Form2")); }

void TestForm2::cleanup() { m_windows.close(); }

void TestForm2::captionsTextsAndFrame() {
    QCOMPARE(window()->objectName(), "Form2");
    QCOMPARE(window()->windowTitle(), "Регистрация");
    QVERIFY(!(window()->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(window()->size(), QSize(342, 222));
    // Two roles of the same palette are compared, so no fixed colour is expected here.
    QCOMPARE(window()->palette().color(QPalette::Window), window()->palette().color(QPalette::ToolTipBase));

    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "Фамилия"}, {"Label2", "Имя"}, {"Label3", "Логин"}, {"Label4", "Пароль"}};
    for (const auto& [name, text] : labels) {
        auto* label = control<QLabel>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->parentWidget()->objectName(), "Picture1");
    }
    for (const char* name : fieldNames) QVERIFY(control<QLineEdit>(name)->text().isEmpty());
    QCOMPARE(control<QLineEdit>("t4")->echoMode(), QLineEdit::Password);
    QCOMPARE(control<QLineEdit>("t3")->echoMode(), QLineEdit::Normal);

    auto* button = control<QPushButton>("Command55");
    QCOMPARE(button->text(), "Зарегистрироваться");
    QVERIFY(button->font().italic());
    QVERIFY(!button->isDefault() && !button->autoDefault());
    QCOMPARE(button->geometry(), QRect(72, 144, 217, 38));
    QCOMPARE(control<QLabel>("Picture1")->pixmap().size(), QSize(401, 449));
}

void TestForm2::focusAndTabOrder() {
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "Command55");
    // The marks xt1 to xt4 are stops as well, each right after its field. The last step returns to
    // the button and closes the ring.
    for (const char* next : {"Picture1", "t1", "xt1", "t2", "xt2", "t3", "xt3", "t4", "xt4", "Command55"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestForm2::marksOfOnePress_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("marks");
    // A press stops at the first gap it meets, so only the surname is marked although all four are
    // empty.
    QTest::newRow("all empty") << QStringList{"", "", "", ""} << QStringList{"?", "", "", ""};
    QTest::newRow("first name empty")
        << QStringList{"Иванов", "", "ivan", "pw"} << QStringList{"OK", "?", "", ""};
    QTest::newRow("login empty") << QStringList{"Иванов", "Иван", "", "pw"}
                                 << QStringList{"OK", "OK", "?", ""};
    // A filled login stays unmarked while the password is missing. Its OK, or the ? for a login
    // already taken, comes only in a press with all four fields filled.
    QTest::newRow("password empty") << QStringList{"Иванов", "Иван", "ivan", ""}
                                    << QStringList{"OK", "OK", "", "?"};
}

void TestForm2::marksOfOnePress() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, marks);
    fill(fields);
    press();
    // this-> is needed because the fetched column marks hides the method of the same name.
    QCOMPARE(this->marks(), marks);
    QVERIFY(env().presenter.presented().empty());
    QCOMPARE(env().endCalls, 0);
    // Later tests read the number of accounts from this file, so its absence means that none was
    // registered.
    QVERIFY(!env().temporary.exists("kontrolk.erm"));
}

void TestForm2::marksStayUntilOverwritten() {
    fill({"Иванов", "Иван", "", "pw"});
    press();
    fill({"Иванов", "Иван", "ivan", ""});
    press();
    // The first press gives OK, OK, ? and leaves the password's mark empty. The second gives OK,
    // OK, skips the login's mark and sets ? for the password, so the old ? of the login is still
    // there.
    QCOMPARE(marks(), QStringList({"OK", "OK", "?", "?"}));
}

void TestForm2::duplicateLoginIsRefused() {
    storeAccounts(env().store(), {{"ann", "secret"}});
    const QStringList typed{"Иванова", "Анна", "ann", "other"};
    fill(typed);
    press();

    QCOMPARE(marks(), QStringList({"OK", "OK", "?", "OK"}));
    QCOMPARE(env().presenter.notices(), std::vector<Notice>{duplicateLogin});
    QCOMPARE(env().presenter.presented().front().parentName, "Form2");
    QCOMPARE(env().endCalls, 0);
    QVERIFY(window()->isVisible());
    for (int i = 0; i < 4; ++i) QCOMPARE(control<QLineEdit>(fieldNames[i])->text(), typed[i]);
    QCOMPARE(env().store().readValues("formlogin.erm", 1), std::vector<std::string>{"ann"});
    // Reading one login back could not reveal a second one; the counter still at 1 does.
    QCOMPARE(env().store().readValues("kontrolk.erm", 1), std::vector<std::string>{"1"});
}

void TestForm2::successEndsProgramAfterNotice() {
    storeAccounts(env().store(), {{"ann", "secret"}});
    // Ann differs from the stored ann only in case and still counts as a new login.
    fill({" ", "Иван", "Ann", "pw"});  // a blank surname counts as filled
    QCOMPARE(control<QLineEdit>("t1")->text(), " ");
    press();

    QCOMPARE(marks(), QStringList({"OK", "OK", "OK", "OK"}));
    QCOMPARE(env().presenter.notices(), std::vector<Notice>{registered});
    QCOMPARE(env().endCalls, 1);
    // Holds one entry for each end, with the number of notices shown by then. {1} means a single
    // end after the notice; an end that came first would give {0}.
    QCOMPARE(env().noticesAtEnd, std::vector<std::size_t>{1});
    QCOMPARE(env().store().readValues("formlogin.erm", 2), (std::vector<std::string>{"ann", "Ann"}));
    QCOMPARE(env().store().readValues("kontrolk.erm", 1), std::vector<std::string>{"2"});
}

void TestForm2::doublePressRegistersOnce() {
    storeAccounts(env().store(), {{"ann", "secret"}});
    fill({"Иванов", "Иван", "ivan", "pw"});
    // The store step is held before it begins, so that the window is seen while it runs.
    env().lab.hold();
    click();

    // The hash runs on a worker; until it is done the button waits and nothing is stored.
    QVERIFY(!control<QPushButton>("Command55")->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(marks(), QStringList({"", "", "", ""}));
    QCOMPARE(env().store().readValues("kontrolk.erm", 1), std::vector<std::string>{"1"});
    // Has to come before the release: afterwards the button could be enabled again, and this click
    // would start a registration of its own.
    click();
    env().lab.release();

    QTRY_COMPARE(env().endCalls, 1);
    QTRY_VERIFY(control<QPushButton>("Command55")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(marks(), QStringList({"OK", "OK", "OK", "OK"}));
    QCOMPARE(env().presenter.notices(), std::vector<Notice>{registered});
    std::vector<std::string> logins;
    // Walks the whole file, because readValues with a count of 2 would hide a third login.
    env().store().forEachValue("formlogin.erm", std::nullopt, [&](std::string_view login) {
        logins.emplace_back(login);
        return true;
    });
    QCOMPARE(logins, (std::vector<std::string>{"ann", "ivan"}));
    QCOMPARE(env().store().readValues("kontrolk.erm", 1), std::vector<std::string>{"2"});
    // Asked again after the event loop has run on, so a late second end would be noticed.
    QCOMPARE(env().endCalls, 1);
}

void TestForm2::goneWhileHashingWritesNothing_data() {
    QTest::addColumn<bool>("deleted");  // else closed
    QTest::newRow("window closed") << false;
    QTest::newRow("window deleted") << true;
}

void TestForm2::goneWhileHashingWritesNothing() {
    QFETCH(bool, deleted);
    // No accounts are stored in this test, so the mere existence of one of the three files below
    // would mean that something was written.
    fill({"Иванов", "Иван", "ivan", "pw"});
    env().lab.hold();
    click();
    QVERIFY(!control<QPushButton>("Command55")->isEnabled());

    if (deleted)
        m_windows.deleteWindow();
    else
        window()->close();
    // Let the worker finish and whatever it would deliver arrive.
    env().lab.release();
    BackgroundStep::waitForStoreSteps();
    QCoreApplication::processEvents();

    for (const char* file : {"kontrolk.erm", "formlogin.erm", "formpassw.erm"})
        QVERIFY2(!env().temporary.exists(file), file);
    QVERIFY(env().presenter.presented().empty());
    QCOMPARE(env().endCalls, 0);
    QVERIFY(!QApplication::overrideCursor());
    // A closed window still exists and must show no marks; a deleted one has none to read.
    if (window()) QCOMPARE(marks(), QStringList({"", "", "", ""}));
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
