#include "ui/BackgroundStep.h"

#include <QAbstractButton>
#include <QWidget>

namespace trigtest {

BackgroundStep::BackgroundStep(QWidget* window) : QObject(window), m_window(window) {}

void BackgroundStep::abandon() {
    if (!m_watcher) return;
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_busy.reset();
    endWaiting();
}

namespace {

// One thread: store steps run one after another, in the order they were started.
class StoreWorker : public QThreadPool {
public:
    StoreWorker() { setMaxThreadCount(1); }
};

}  // namespace

QThreadPool& BackgroundStep::storeWorker() {
    static StoreWorker worker;
    return worker;
}

void BackgroundStep::waitForStoreSteps() { storeWorker().waitForDone(); }

void BackgroundStep::beginWaiting() {
    if (!m_busy) m_busy.emplace();
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (!button->isEnabled()) continue;
        button->setEnabled(false);
        m_waitingButtons << button;
    }
}

void BackgroundStep::endWaiting() {
    for (const QPointer<QAbstractButton>& button : std::as_const(m_waitingButtons))
        if (button) button->setEnabled(true);
    m_waitingButtons.clear();
}

}  // namespace trigtest
