// The student's windows on the school service, as a lab's PC runs them: register, start again,
// log in, take a test the service drew and grades, list the grades, log out.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string>

#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "remote/ServiceLabStore.h"
#include "support/testService.h"
#include "ui/LinesBox.h"
#include "ui/Program.h"
#include "ui/StatusLinesView.h"
#include "ui/appearance.h"
#include "ui/testSupport.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

constexpr int stepTimeout = 20000;

std::unique_ptr<ServiceClient> client(const std::string& url = TestService::url()) {
    return std::make_unique<ServiceClient>(*parseServiceAddress(url).address, TestService::ca(), 3);
}

// One start of the program on a seat: its own session, as a fresh process would have.
struct Seat {
    explicit Seat(RecordingPresenter& presenter, const std::string& url = TestService::url())
        : store(client(url), "window-pc") {
        AppContext context;
        context.lab = &store;
        context.presenter = &presenter;
        context.endProgram = [this] { ++ends; };
        program = std::make_unique<Program>(context);
        program->start();
    }
    ~Seat() {
        program.reset();
        BackgroundStep::waitForStoreSteps();
    }

    ServiceLabStore store;
    int ends = 0;
    std::unique_ptr<Program> program;
};

template <typename T>
T* control(QWidget* window, const char* name) {
    T* found = window ? window->findChild<T*>(name) : nullptr;
    if (!found) qFatal("no %s", name);
    return found;
}

Notice notice(const char* text, const char* title, Notice::Buttons buttons = Notice::Buttons::Ok) {
    return {text, title, buttons};
}

}  // namespace

class TestServiceWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!TestService::available()) QSKIP("no test service: run through ctest, which starts one");
        setUpFonts();
    }
    void aStudentsDayOnTheService();
    void aGeneratedVariantOnTheService();
    void aServiceThatIsDownIsTold();

private:
    // Presses a button and waits until its store step has answered with a notice.
    void pressForNotice(QWidget* window, const char* name) {
        const std::size_t before = m_presenter.presented().size();
        QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter.presented().size() > before, stepTimeout);
    }
    void pressAndWait(QWidget* window, const char* name) {
        auto* button = control<QPushButton>(window, name);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), stepTimeout);
    }

    RecordingPresenter m_presenter;
};

void TestServiceWindows::aStudentsDayOnTheService() {
    const QString login = QString::fromStdString(TestService::unique("w"));
    // Someone registered before, as on any school's service: the login is then marked too.
    {
        ServiceLabStore before(client(), "pc");
        const RegistrationForm form{"Ф", "И", TestService::unique("w"), "pw"};
        QVERIFY(before.registerStudent(form, checkRegistrationForm(form), {}).endProgram);
    }
    {
        Seat seat(m_presenter);
        QTest::mouseClick(control<QPushButton>(seat.program->loginWindow(), "Command2"), Qt::LeftButton);
        QWidget* registration = seat.program->registrationWindow();
        QVERIFY(registration);
        const QString fields[][2] = {{"t1", "Сидорова"}, {"t2", "Мария"}, {"t3", login}, {"t4", "пароль-1"}};
        for (const auto& [name, text] : fields) typeInto(control<QLineEdit>(registration, name.toLatin1()), text);
        pressForNotice(registration, "Command55");
        QCOMPARE(m_presenter.notices().back(),
                 notice("Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим "
                        "ЛОГИНОМ  и  ПАРОЛЕМ",
                        "Регистрация успешно закончена"));
        QTRY_COMPARE(seat.ends, 1);
        for (const char* mark : {"xt1", "xt2", "xt3", "xt4"}) QCOMPARE(control<QLineEdit>(registration, mark)->text(), "OK");
    }

    Seat seat(m_presenter);
    Form1* loginWindow = seat.program->loginWindow();
    const auto lines = [&] { return control<StatusLinesView>(loginWindow, "statusLines")->lines(); };
    typeInto(control<QLineEdit>(loginWindow, "txt1"), login);
    typeInto(control<QLineEdit>(loginWindow, "txt2"), "пароль-2");
    pressAndWait(loginWindow, "d1");
    QCOMPARE(lines(), QStringList({"", "ИМЯ  НАЙДЕНО", "ВХОД  НЕ  ВЫПОЛНЕН"}));
    QVERIFY(!seat.program->menuWindow());

    typeInto(control<QLineEdit>(loginWindow, "txt2"), "пароль-1");
    pressAndWait(loginWindow, "d1");
    QCOMPARE(lines(), QStringList({"", "ИМЯ  НАЙДЕНО", "ВХОД  ВЫПОЛНЕН"}));
    QWidget* menu = seat.program->menuWindow();
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(seat.store.student(), login.toStdString());

    // The service draws the variant; the test window shows it and the service grades the boxes.
    QTest::mouseClick(control<QPushButton>(menu, "Command1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows("Form3").size(), std::size_t{1}, stepTimeout);
    QWidget* test = visibleWindows("Form3").front();
    const int drawn = control<QLineEdit>(test, "Text1")->text().trimmed().toInt();
    QVERIFY2(drawn >= 1 && drawn <= variantCount, qPrintable(control<QLineEdit>(test, "Text1")->text()));
    const AnswerKey key = keyFor(drawn);
    for (int question = 2; question <= questionCount; ++question) {
        // Question 8 is answered wrong.
        const int option = question == 8 ? key.optionFor(question) % 3 + 1 : key.optionFor(question);
        const QByteArray name = "Check" + QByteArray::number(AnswerSheet::checkNoFor(question, option));
        control<QCheckBox>(test, name.constData())->setChecked(true);
    }
    pressForNotice(test, "Command2");
    QCOMPARE(m_presenter.notices().back(),
             notice("Вы  сделали  правильно 7, ваша  оценка - 4, Вы  допустили ошибку в задании: 8,  теперь можете "
                    "закрыть окно прохождения тестирования и посмотреть историю своих оценок или пройти тест ещё раз.",
                    "Конец  тестирования", Notice::Buttons::OkCancel));
    QCOMPARE(control<QLineEdit>(test, "t260")->text(), "1");
    // A second press in the same window: the warning, and the program ends.
    pressForNotice(test, "Command2");
    QCOMPARE(m_presenter.notices().back().title, "ВНИМАНИЕ");
    QTRY_COMPARE(seat.ends, 1);
    test->close();

    pressForNotice(menu, "Command2");
    QCOMPARE(control<LinesBox>(menu, "statusLines")->lines(), QStringList({"Полученные Вами оценки: ", "4"}));
    QCOMPARE(m_presenter.notices().back().text, "Все  полученные  Вами оценки выведены  в левой части окна");

    // Выход ends the session on the service: a new start must log in again.
    QTest::mouseClick(control<QPushButton>(menu, "Command3"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(seat.ends, 2, stepTimeout);
    QVERIFY(seat.store.student().empty());
}

// A service configured to generate: the seat shows the identity and the texts the service sent,
// whatever the seat's own setting, and the service grades by the identity it stored.
void TestServiceWindows::aGeneratedVariantOnTheService() {
    const std::string url = TestService::read("url-generated");
    if (url.empty()) QSKIP("the test service runs no generating instance");
    const std::string login = TestService::unique("g");
    {
        ServiceLabStore before(client(url), "pc");
        const RegistrationForm form{"Иванов", "Пётр", login, "пароль"};
        QVERIFY(before.registerStudent(form, checkRegistrationForm(form), {}).endProgram);
    }
    Seat seat(m_presenter, url);
    Form1* loginWindow = seat.program->loginWindow();
    typeInto(control<QLineEdit>(loginWindow, "txt1"), QString::fromStdString(login));
    typeInto(control<QLineEdit>(loginWindow, "txt2"), "пароль");
    pressAndWait(loginWindow, "d1");
    QWidget* menu = seat.program->menuWindow();
    QVERIFY(menu && menu->isVisible());

    QTest::mouseClick(control<QPushButton>(menu, "Command1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows("Form3").size(), std::size_t{1}, stepTimeout);
    QWidget* test = visibleWindows("Form3").front();
    const QString shown = control<QLineEdit>(test, "Text1")->text();
    const int identity = shown.trimmed().toInt();
    QVERIFY2(isGeneratedIdentity(identity), qPrintable(shown));
    QCOMPARE(shown, " " + QString::number(identity));
    // The texts are those of the identity's variant, as the program's own engine makes it.
    const DrawnVariant expected = drawnVariant(identity);
    for (int fieldNo = 2; fieldNo <= 25; ++fieldNo)
        QCOMPARE(control<QLineEdit>(test, QStringLiteral("Text%1").arg(fieldNo).toLatin1())->text(),
                 QString::fromStdString(expected.texts.field(fieldNo)));
    QCOMPARE(control<QLineEdit>(test, "Text2")->accessibleName(),
             "Функция: " + QString::fromStdString(expected.spoken.field(2)));

    const AnswerKey key = keyFor(identity);
    for (int question = 2; question <= questionCount; ++question) {
        const QByteArray name = "Check" + QByteArray::number(AnswerSheet::checkNoFor(question, key.optionFor(question)));
        control<QCheckBox>(test, name.constData())->setChecked(true);
    }
    pressForNotice(test, "Command2");
    QCOMPARE(m_presenter.notices().back(),
             notice("Вы  сделали  правильно 8, ваша  оценка - 5, Вы  допустили ошибку в задании:   теперь можете "
                    "закрыть окно прохождения тестирования и посмотреть историю своих оценок или пройти тест ещё раз.",
                    "Конец  тестирования", Notice::Buttons::OkCancel));
    test->close();
    pressForNotice(menu, "Command2");
    QCOMPARE(control<LinesBox>(menu, "statusLines")->lines(), QStringList({"Полученные Вами оценки: ", "5"}));
}

void TestServiceWindows::aServiceThatIsDownIsTold() {
    // A seat pointed at a port nothing listens on.
    std::string url = TestService::url();
    url.replace(url.rfind(':'), std::string::npos, ":1");
    ServiceLabStore down(client(url), "window-pc");
    AppContext context;
    context.lab = &down;
    context.presenter = &m_presenter;
    context.endProgram = [] {};
    Program program(context);
    program.start();
    Form1* loginWindow = program.loginWindow();
    typeInto(control<QLineEdit>(loginWindow, "txt1"), "ann");
    typeInto(control<QLineEdit>(loginWindow, "txt2"), "pw");
    pressForNotice(loginWindow, "d1");
    QCOMPARE(m_presenter.notices().back().title, "Ошибка связи с сервером школы");
    QVERIFY2(m_presenter.notices().back().text.find("не принимает соединения") != std::string::npos,
             m_presenter.notices().back().text.c_str());
    QVERIFY(control<QPushButton>(loginWindow, "d1")->isEnabled());
    QVERIFY(!program.menuWindow());
    BackgroundStep::waitForStoreSteps();
}

QTEST_MAIN(TestServiceWindows)
#include "tst_servicewindows.moc"
