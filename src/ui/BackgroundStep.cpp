#include "ui/BackgroundStep.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

namespace trigtest {

BackgroundStep::BackgroundStep(QWidget* window) : QObject(window), m_window(window) {}

BackgroundStep::~BackgroundStep() {
    if (m_wanted) m_wanted->store(false);
}

void BackgroundStep::abandon() {
    if (m_wanted) m_wanted->store(false);
    if (!m_watcher) return;
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_busy.reset();
    endWaiting();
}

namespace {

// One thread: store steps run one after another, in the order they were started. Its thread
// ends with the application, not at the program's exit: OpenSSL, first used on it by a server
// store, cleans up at exit before this pool would be destroyed, and what it keeps per thread
// would be lost when the thread ended after that.
class StoreWorker : public QThreadPool {
public:
    StoreWorker() {
        setMaxThreadCount(1);
        qAddPostRoutine([] { BackgroundStep::waitForStoreSteps(); });
    }
};

}  // namespace

QThreadPool& BackgroundStep::storeWorker() {
    static StoreWorker worker;
    return worker;
}

void BackgroundStep::waitForStoreSteps() { storeWorker().waitForDone(); }

void BackgroundStep::beginWaiting() {
    if (!m_busy) m_busy.emplace();
    if (!m_holdingFocus) {
        m_holdingFocus = true;
        m_focusBefore = m_window->focusWidget();
        m_focusAfter = nullptr;
    }
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (!button->isEnabled()) continue;
        button->setEnabled(false);
        m_waitingButtons << button;
    }
    m_focusMovedTo = m_window->focusWidget();
}

void BackgroundStep::endWaiting() {
    for (const QPointer<QAbstractButton>& button : std::as_const(m_waitingButtons))
        if (button) button->setEnabled(true);
    m_waitingButtons.clear();
    if (!m_holdingFocus) return;
    m_holdingFocus = false;
    // A place the student chose meanwhile is kept; where Qt moved the focus is not.
    const bool movedByUs = m_window->focusWidget() == m_focusMovedTo.data();
    QWidget* target = m_focusAfter ? m_focusAfter.data() : (movedByUs ? m_focusBefore.data() : nullptr);
    if (target && target->isEnabled() && target->window() == m_window) target->setFocus(Qt::OtherFocusReason);
    m_focusBefore = m_focusMovedTo = m_focusAfter = nullptr;
}

}  // namespace trigtest
