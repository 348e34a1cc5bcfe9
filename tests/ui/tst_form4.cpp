#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// A store the windows cannot tell from a real one: it begins the attempt it is told to, and
// notes what each call was given and on which thread.
class FakeLab : public LabStore {
public:
    struct Finish {
        long long id;
        int variantNumber;
        bool graded;
        std::string student;
        bool onWindowThread;
    };

    StartedAttempt nextAttempt;
    FinishOutcome finishOutcome;

    std::vector<std::string> startedFor() const {
        const std::lock_guard lock(m_mutex);
        return m_startedFor;
    }
    std::vector<Finish> finishes() const {
        const std::lock_guard lock(m_mutex);
        return m_finishes;
    }
    bool calledOnWindowThread() const {
        const std::lock_guard lock(m_mutex);
        return m_onWindowThread;
    }

    RegistrationOutcome registerStudent(const RegistrationForm&, const RegistrationOutcome& checked,
                                        const StillWanted&) override {
        return checked;
    }
    LoginOutcome logIn(const std::string&, const std::string&, const StillWanted&) override { return {}; }
    StartedAttempt startAttempt(const std::string& student) override {
        const std::lock_guard lock(m_mutex);
        noteThread();
        m_startedFor.push_back(student);
        return nextAttempt;
    }
    FinishOutcome finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet&,
                                const std::string& student) override {
        const std::lock_guard lock(m_mutex);
        noteThread();
        m_finishes.push_back({attempt.id, attempt.drawn ? attempt.drawn->number : 0, graded, student,
                              QThread::currentThread() == qApp->thread()});
        return finishOutcome;
    }
    HistoryOutcome grades(const std::string&) override { return {}; }
    LogoutOutcome logOut() override { return {}; }
    SaveResult saveOutside(const std::filesystem::path&, std::string_view) override { return {}; }

private:
    void noteThread() { m_onWindowThread = m_onWindowThread || QThread::currentThread() == qApp->thread(); }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_startedFor;
    std::vector<Finish> m_finishes;
    bool m_onWindowThread = false;
};

StartedAttempt begunWith(int variantNumber, long long id) {
    return {drawnVariant(variantNumber), id, std::nullopt};
}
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
    void testWindowShowsAndFinishesTheStartedAttempt_data();
    void testWindowShowsAndFinishesTheStartedAttempt();
    void refusedStartShowsItsNoticeAndNoTestWindow_data();
    void refusedStartShowsItsNoticeAndNoTestWindow();

private:
    // The menu again, for "ann", over the fake store.
    void openOverFake() {
        AppContext context = env().context();
        context.lab = m_fake.get();
        m_windows.adopt(new Form4(context, "ann"));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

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
    // Made anew for each test; it outlives the windows, which cleanup deletes.
    std::unique_ptr<FakeLab> m_fake;
};

void TestForm4::init() {
    m_fake = std::make_unique<FakeLab>();
    m_windows.open(QStringLiteral("Form4"), 1, "ann");
}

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

// The menu opens the test on the attempt the store began; the test window shows that variant,
// whatever the store is, and finishes that same attempt under the student who began it.
void TestForm4::testWindowShowsAndFinishesTheStartedAttempt_data() {
    QTest::addColumn<int>("variantNumber");
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("variant %d", n) << n;
}

void TestForm4::testWindowShowsAndFinishesTheStartedAttempt() {
    QFETCH(int, variantNumber);
    const long long id = 7000 + variantNumber;
    m_fake->nextAttempt = begunWith(variantNumber, id);
    const Notice result{"оценка", "Конец  тестирования", Notice::Buttons::OkCancel};
    m_fake->finishOutcome = {result, true, false};
    openOverFake();

    pressTest();
    QPointer<Form3> test = window()->testWindow();
    QVERIFY(test);
    QCOMPARE(m_fake->startedFor(), std::vector<std::string>{"ann"});
    // A later login does not change whose attempt the open window is.
    window()->setStudent("bob");
    QCOMPARE(test->findChild<QLineEdit*>("Text1")->text(), toQt(numberText(variantNumber)));
    for (int fieldNo = 2; fieldNo <= 25; ++fieldNo)
        QCOMPARE(test->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(fieldNo))->text(),
                 toQt(variant(variantNumber).field(fieldNo)));

    auto* finish = test->findChild<QPushButton*>("Command2");
    QTRY_VERIFY_WITH_TIMEOUT(finish->isEnabled(), 20000);
    for (bool gradedBefore : {false, true}) {
        QTest::mouseClick(finish, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(finish->isEnabled() && m_fake->finishes().size() == (gradedBefore ? 2u : 1u),
                                 20000);
        QTRY_COMPARE(env().presenter.presented().size(), gradedBefore ? 2u : 1u);
        const FakeLab::Finish given = m_fake->finishes().back();
        QCOMPARE(given.id, id);
        QCOMPARE(given.variantNumber, variantNumber);
        QCOMPARE(given.graded, gradedBefore);
        QCOMPARE(given.student, "ann");
        QCOMPARE(env().presenter.presented().back().notice, result);
        QCOMPARE(env().presenter.presented().back().parentName, "Form3");
        QCOMPARE(test->findChild<QLineEdit*>("t260")->text(), "1");
    }
    // Every call went to the store's worker, none to the window thread.
    QVERIFY(!m_fake->calledOnWindowThread());
    QCOMPARE(env().endCalls, 0);
}

// A store that cannot begin the attempt (a server that is down, say) says why over the menu,
// and no test window opens; the menu takes the next press as before.
void TestForm4::refusedStartShowsItsNoticeAndNoTestWindow_data() {
    QTest::addColumn<bool>("drawnAnyway");  // a variant came back beside the notice
    QTest::newRow("nothing drawn") << false;
    QTest::newRow("drawn, then refused") << true;
}

void TestForm4::refusedStartShowsItsNoticeAndNoTestWindow() {
    QFETCH(bool, drawnAnyway);
    const Notice refused{"Сервер школы не отвечает.", "Ошибка работы с сервером"};
    m_fake->nextAttempt = drawnAnyway ? begunWith(3, 12) : StartedAttempt{};
    m_fake->nextAttempt.notice = refused;
    openOverFake();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    auto* test = control<QPushButton>("Command1");
    test->setFocus();

    press("Command1");
    QCOMPARE(m_fake->startedFor(), std::vector<std::string>{"ann"});
    QCOMPARE(env().presenter.notices(), std::vector<Notice>{refused});
    QCOMPARE(env().presenter.presented().front().parentName, "Form4");
    QVERIFY(!window()->testWindow());
    QVERIFY(visibleWindows("Form3").empty());
    QCOMPARE(window()->focusWidget(), test);
    QVERIFY(m_fake->finishes().empty());
    QCOMPARE(env().endCalls, 0);

    // Once the store answers again, the same press opens the test.
    m_fake->nextAttempt = begunWith(4, 13);
    pressTest();
    QCOMPARE(test->isEnabled(), true);
    QCOMPARE(window()->testWindow()->findChild<QLineEdit*>("Text1")->text(), toQt(numberText(4)));
    QCOMPARE(env().presenter.presented().size(), 1u);
}

QTEST_MAIN(TestForm4)
#include "tst_form4.moc"
