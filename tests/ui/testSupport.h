#pragma once

// Shared by the window tests: the common temporary store and account writer, a presenter that
// records instead of showing a modal box, and an end-of-program recorder.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "common/Notice.h"
#include "store/RecordStore.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "ui/AppContext.h"
#include "ui/BackgroundStep.h"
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

// Everything a window test needs; context() hands out an AppContext wired to the parts.
struct TestEnvironment {
    // The windows' store steps run on a worker: none may outlive the store.
    ~TestEnvironment() { BackgroundStep::waitForStoreSteps(); }

    TempStore temporary;
    RecordingPresenter presenter;
    int endCalls = 0;
    // How many notices had been presented when the program was ended, per call.
    std::vector<std::size_t> noticesAtEnd;

    AppContext context() {
        AppContext context;
        context.store = &temporary.store();
        context.presenter = &presenter;
        context.uniform = [] { return 0.0f; };
        context.hashCost = HashCost::minimal();
        context.endProgram = [this] {
            ++endCalls;
            noticesAtEnd.push_back(presenter.presented().size());
        };
        return context;
    }

    RecordStore& store() { return temporary.store(); }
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
