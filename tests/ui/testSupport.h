#pragma once

// Shared by the window tests: the common temporary store and account writer, the folder store
// over it, a presenter that records instead of showing a modal box, and an end-of-program
// recorder.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "quiz/VariantBank.h"
#include "common/Notice.h"
#include "lab/FolderLabStore.h"
#include "store/RecordStore.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "ui/AppContext.h"
#include "ui/BackgroundStep.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/NoticePresenter.h"

namespace trigtest::test {

struct PresentedNotice {
    Notice notice;
    QString parentName;  // objectName of the window it was shown over
};

// Records every Notice; onPresent, when set, runs while the "box" would be open.
class RecordingPresenter : public NoticePresenter {
public:
    void present(const Notice& notice, QWidget* parent) override {
        m_presented.push_back({notice, parent ? parent->window()->objectName() : QString()});
        if (onPresent) onPresent(notice);
    }

    const std::vector<PresentedNotice>& presented() const { return m_presented; }
    std::vector<Notice> notices() const {
        std::vector<Notice> result;
        for (const auto& p : m_presented) result.push_back(p.notice);
        return result;
    }
    void clear() { m_presented.clear(); }

    std::function<void(const Notice&)> onPresent;

private:
    std::vector<PresentedNotice> m_presented;
};

// Passes every call on to the store behind it. While held, the store's worker waits here
// before the call begins, so a test can act while a store step is still under way.
class HeldLabStore : public LabStore {
public:
    explicit HeldLabStore(LabStore& store) : m_store(store) {}

    void hold() {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release() {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }

    RegistrationOutcome registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                        const StillWanted& stillWanted) override {
        waitWhileHeld();
        return m_store.registerStudent(form, checked, stillWanted);
    }
    LoginOutcome logIn(const std::string& login, const std::string& password,
                       const StillWanted& stillWanted) override {
        waitWhileHeld();
        return m_store.logIn(login, password, stillWanted);
    }
    StartedAttempt startAttempt(const std::string& student) override {
        waitWhileHeld();
        return m_store.startAttempt(student);
    }
    FinishOutcome finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                const std::string& student) override {
        waitWhileHeld();
        return m_store.finishAttempt(attempt, graded, sheet, student);
    }
    HistoryOutcome grades(const std::string& student) override {
        waitWhileHeld();
        return m_store.grades(student);
    }
    LogoutOutcome logOut() override {
        waitWhileHeld();
        return m_store.logOut();
    }
    // Called on the window thread, which must never wait here.
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes) override {
        return m_store.saveOutside(target, bytes);
    }

private:
    void waitWhileHeld() {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return !m_held; });
    }

    LabStore& m_store;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
};

// Everything a window test needs; context() hands out an AppContext wired to the parts.
struct TestEnvironment {
    // The windows' store steps run on a worker: none may outlive the store.
    ~TestEnvironment() {
        lab.release();
        BackgroundStep::waitForStoreSteps();
    }

    TempStore temporary;
    // The variants the store draws; a test may set another before an attempt begins.
    UniformSource uniform = [] { return 0.0f; };
    FolderLabStore folder{temporary.store(), [this] { return uniform(); }, HashCost::minimal()};
    // What the windows are given: the folder store, held back when a test asks.
    HeldLabStore lab{folder};
    RecordingPresenter presenter;
    int endCalls = 0;
    // How many notices had been presented when the program was ended, per call.
    std::vector<std::size_t> noticesAtEnd;

    AppContext context() {
        AppContext context;
        context.lab = &lab;
        context.presenter = &presenter;
        context.endProgram = [this] {
            ++endCalls;
            noticesAtEnd.push_back(presenter.presented().size());
        };
        return context;
    }

    RecordStore& store() { return temporary.store(); }

    // An attempt begun by the store, as the menu begins one before the test window opens.
    StartedAttempt startAttempt(const std::string& student = "petrov") { return folder.startAttempt(student); }
};

// A uniform value that draws the given variant.
inline float uniformFor(int variantNumber) {
    return (static_cast<float>(variantNumber) - 0.5f) / static_cast<float>(variantCount);
}

// One window of the program over a fresh environment, as the window suites use it: env() may
// be filled before open(), close() (or the end of the fixture) deletes the window, then the
// environment.
class WindowFixture {
public:
    WindowFixture() = default;
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;
    ~WindowFixture() { close(); }

    TestEnvironment& env() {
        if (!m_env) m_env = std::make_unique<TestEnvironment>();
        return *m_env;
    }

    // Opens Form1 to Form4 by name, the menu and the test window for the given student and the
    // test window with the given variant, shows it and waits until it is on screen and its
    // buttons are ready.
    QWidget* open(const QString& name, int variantNumber = 1, const std::string& student = "petrov") {
        AppContext context = env().context();
        env().uniform = [variantNumber] { return uniformFor(variantNumber); };
        if (name == QLatin1String("Form1")) m_window = new Form1(context);
        if (name == QLatin1String("Form2")) m_window = new Form2(context);
        if (name == QLatin1String("Form3")) m_window = new Form3(context, env().startAttempt(student), student);
        if (name == QLatin1String("Form4")) m_window = new Form4(context, student);
        if (!m_window) qFatal("no window %s", qPrintable(name));
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window)) qWarning("%s was never shown", qPrintable(name));
        if (name == QLatin1String("Form3")) {
            auto* finish = child<QAbstractButton>(QStringLiteral("Command2"));
            if (!QTest::qWaitFor([finish] { return finish->isEnabled(); }, 20000))
                qWarning("the test window's buttons never came back");
        }
        return m_window;
    }

    // Takes a window the test made itself (with a context of its own) in place of the last.
    QWidget* adopt(QWidget* window) {
        deleteWindow();
        m_window = window;
        m_window->show();
        return window;
    }

    // The window only; the environment stays for the test to look at.
    void deleteWindow() { delete m_window.data(); }

    // The window opened last; null once it is closed and gone (the test window deletes itself).
    template <typename W = QWidget>
    W* window() const {
        return qobject_cast<W*>(m_window.data());
    }

    template <typename T = QWidget>
    T* child(const QString& name) const {
        T* widget = m_window ? m_window->findChild<T*>(name) : nullptr;
        if (!widget) qFatal("no child %s", qPrintable(name));
        return widget;
    }

    void close() {
        deleteWindow();
        m_env.reset();
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    QPointer<QWidget> m_window;
};

// The visible top-level windows with the given objectName.
inline std::vector<QWidget*> visibleWindows(const QString& name) {
    std::vector<QWidget*> result;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) result.push_back(w);
    return result;
}

inline QString toQt(const std::string& text) { return QString::fromStdString(text); }

// Types into a text box as the student would, after emptying it.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // keyClicks takes Latin-1 only; Cyrillic letters go in as key events with their text.
    for (const QChar letter : text) {
        for (auto action : {QTest::Press, QTest::Release})
            QTest::sendKeyEvent(action, box, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
}

}  // namespace trigtest::test
