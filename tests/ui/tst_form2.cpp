#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QtTest>
#include <array>
#include <memory>

#include "testSupport.h"
#include "ui/Form2.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {
const Notice duplicateLogin{"Такой ЛОГИН уже есть", "Ошибка регистрации", Notice::Buttons::Ok,
                            Notice::Icon::Warning};
const Notice registered{
    "Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим ЛОГИНОМ  и  ПАРОЛЕМ",
    "Регистрация успешно закончена", Notice::Buttons::Ok, Notice::Icon::Warning};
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
        return m_window->findChild<T*>(name);
    }
    void fill(const QStringList& texts) {
        for (int i = 0; i < 4; ++i) typeInto(control<QLineEdit>(fieldNames[i]), texts[i]);
    }
    void click() { QTest::mouseClick(control<QPushButton>("Command55"), Qt::LeftButton); }
    // Presses the button and waits until the outcome is shown: the password is hashed on a worker.
    void press() {
        click();
        QTRY_VERIFY(control<QPushButton>("Command55")->isEnabled());
    }
    QStringList marks() {
        QStringList result;
        for (const char* name : markNames) result << control<QLineEdit>(name)->text();
        return result;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Form2> m_window;
};

void TestForm2::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_window = std::make_unique<Form2>(m_env->context());
    m_window->show();
}

void TestForm2::cleanup() {
    m_window.reset();
    m_env.reset();
}

void TestForm2::captionsTextsAndFrame() {
    QCOMPARE(m_window->objectName(), "Form2");
    QCOMPARE(m_window->windowTitle(), "Регистрация");
    QVERIFY(!(m_window->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(m_window->size(), QSize(342, 222));
    QCOMPARE(m_window->palette().color(QPalette::Window), m_window->palette().color(QPalette::ToolTipBase));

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
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "Command55");
    for (const char* next : {"Picture1", "t1", "xt1", "t2", "xt2", "t3", "xt3", "t4", "xt4", "Command55"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestForm2::marksOfOnePress_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("all empty") << QStringList{"", "", "", ""} << QStringList{"?", "", "", ""};
    QTest::newRow("first name empty")
        << QStringList{"Иванов", "", "ivan", "pw"} << QStringList{"OK", "?", "", ""};
    QTest::newRow("login empty") << QStringList{"Иванов", "Иван", "", "pw"}
                                 << QStringList{"OK", "OK", "?", ""};
    QTest::newRow("password empty") << QStringList{"Иванов", "Иван", "ivan", ""}
                                    << QStringList{"OK", "OK", "", "?"};
}

void TestForm2::marksOfOnePress() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, marks);
    fill(fields);
    press();
    QCOMPARE(this->marks(), marks);
    QVERIFY(m_env->presenter.presented().empty());
    QCOMPARE(m_env->endCalls, 0);
    QVERIFY(!m_env->temporary.exists("kontrolk.erm"));
}

void TestForm2::marksStayUntilOverwritten() {
    fill({"Иванов", "Иван", "", "pw"});
    press();
    fill({"Иванов", "Иван", "ivan", ""});
    press();
    QCOMPARE(marks(), QStringList({"OK", "OK", "?", "?"}));
}

void TestForm2::duplicateLoginIsRefused() {
    storeAccounts(m_env->store(), {{"ann", "secret"}});
    const QStringList typed{"Иванова", "Анна", "ann", "other"};
    fill(typed);
    press();

    QCOMPARE(marks(), QStringList({"OK", "OK", "?", "OK"}));
    QCOMPARE(m_env->presenter.notices(), std::vector<Notice>{duplicateLogin});
    QCOMPARE(m_env->presenter.presented().front().parentName, "Form2");
    QCOMPARE(m_env->endCalls, 0);
    QVERIFY(m_window->isVisible());
    for (int i = 0; i < 4; ++i) QCOMPARE(control<QLineEdit>(fieldNames[i])->text(), typed[i]);
    QCOMPARE(m_env->store().readValues("formlogin.erm", 1), std::vector<std::string>{"ann"});
    QCOMPARE(m_env->store().readValues("kontrolk.erm", 1), std::vector<std::string>{"1"});
}

void TestForm2::successEndsProgramAfterNotice() {
    storeAccounts(m_env->store(), {{"ann", "secret"}});
    fill({" ", "Иван", "Ann", "pw"});  // a blank surname counts as filled
    QCOMPARE(control<QLineEdit>("t1")->text(), " ");
    press();

    QCOMPARE(marks(), QStringList({"OK", "OK", "OK", "OK"}));
    QCOMPARE(m_env->presenter.notices(), std::vector<Notice>{registered});
    QCOMPARE(m_env->endCalls, 1);
    QCOMPARE(m_env->noticesAtEnd, std::vector<std::size_t>{1});
    QCOMPARE(m_env->store().readValues("formlogin.erm", 2), (std::vector<std::string>{"ann", "Ann"}));
    QCOMPARE(m_env->store().readValues("kontrolk.erm", 1), std::vector<std::string>{"2"});
}

void TestForm2::doublePressRegistersOnce() {
    storeAccounts(m_env->store(), {{"ann", "secret"}});
    fill({"Иванов", "Иван", "ivan", "pw"});
    click();

    // The hash runs on a worker; until it is done the button waits and nothing is stored.
    QVERIFY(!control<QPushButton>("Command55")->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(marks(), QStringList({"", "", "", ""}));
    QCOMPARE(m_env->store().readValues("kontrolk.erm", 1), std::vector<std::string>{"1"});
    click();

    QTRY_COMPARE(m_env->endCalls, 1);
    QTRY_VERIFY(control<QPushButton>("Command55")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(marks(), QStringList({"OK", "OK", "OK", "OK"}));
    QCOMPARE(m_env->presenter.notices(), std::vector<Notice>{registered});
    std::vector<std::string> logins;
    m_env->store().forEachValue("formlogin.erm", std::nullopt, [&](std::string_view login) {
        logins.emplace_back(login);
        return true;
    });
    QCOMPARE(logins, (std::vector<std::string>{"ann", "ivan"}));
    QCOMPARE(m_env->store().readValues("kontrolk.erm", 1), std::vector<std::string>{"2"});
    QCOMPARE(m_env->endCalls, 1);
}

void TestForm2::goneWhileHashingWritesNothing_data() {
    QTest::addColumn<bool>("deleted");  // else closed
    QTest::newRow("window closed") << false;
    QTest::newRow("window deleted") << true;
}

void TestForm2::goneWhileHashingWritesNothing() {
    QFETCH(bool, deleted);
    fill({"Иванов", "Иван", "ivan", "pw"});
    click();
    QVERIFY(!control<QPushButton>("Command55")->isEnabled());

    if (deleted)
        m_window.reset();
    else
        m_window->close();
    // Let the worker finish and whatever it would deliver arrive.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    for (const char* file : {"kontrolk.erm", "formlogin.erm", "formpassw.erm"})
        QVERIFY2(!m_env->temporary.exists(file), file);
    QVERIFY(m_env->presenter.presented().empty());
    QCOMPARE(m_env->endCalls, 0);
    QVERIFY(!QApplication::overrideCursor());
    if (m_window) QCOMPARE(marks(), QStringList({"", "", "", ""}));
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
