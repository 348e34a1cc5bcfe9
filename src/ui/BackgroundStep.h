#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/controls.h"

class QAbstractButton;
class QWidget;

namespace trigtest {

// Runs the slow steps of an operation off the window thread and hands each result back on
// the window thread: a password hash on the thread pool, and every store step on the store's
// worker, since a store step may wait for another copy's lock. Meanwhile the window shows the
// wait cursor and its buttons wait, so a second press starts nothing; a step started from the
// result of another keeps them waiting. The step is a child of its window: abandoned, or
// deleted along with the window, it never calls back, so the steps after it never run.
class BackgroundStep : public QObject {
public:
    explicit BackgroundStep(QWidget* window);
    ~BackgroundStep() override;

    // work runs on a worker and must not touch the store or any widget; done(result) runs on
    // the window thread, with the cursor already back and the buttons still waiting.
    // work may take a std::function<bool()>: it answers false from the moment the step is
    // abandoned or its window goes, so that work can leave unwritten what nobody will see.
    template <typename Work, typename Done>
    void start(Work work, Done done) {
        run(*QThreadPool::globalInstance(), std::move(work), std::move(done));
    }

    // As start(), for work on the store. Store steps run on one worker, one at a time in the
    // order started, whichever window starts them: a store is never used by two threads at once.
    template <typename Work, typename Done>
    void startStoreStep(Work work, Done done) {
        run(storeWorker(), std::move(work), std::move(done));
    }

    // Forgets a running step: its result will be dropped. A store step already running still
    // runs to its end.
    void abandon();

    // Called from done(): when the steps end, the focus goes to this field (one to correct)
    // instead of back where the student left it.
    void returnFocusTo(QWidget* widget) { m_focusAfter = widget; }

    // Waits until every store step started has ended: before the store they use goes away.
    static void waitForStoreSteps();

private:
    static QThreadPool& storeWorker();

    template <typename Work, typename Done>
    void run(QThreadPool& pool, Work work, Done done);

    void beginWaiting();
    void endWaiting();

    QWidget* m_window;
    QPointer<QObject> m_watcher;
    // The running step's answer to whether it is still wanted; shared with its work.
    std::shared_ptr<std::atomic<bool>> m_wanted;
    std::optional<BusyCursor> m_busy;
    QList<QPointer<QAbstractButton>> m_waitingButtons;
    // Disabling the focused button moves the focus on; it comes back when the steps end.
    bool m_holdingFocus = false;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_focusMovedTo;
    QPointer<QWidget> m_focusAfter;
};

template <typename Work, typename Done>
void BackgroundStep::run(QThreadPool& pool, Work work, Done done) {
    if (m_watcher) abandon();
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    m_wanted = wanted;
    auto task = [work = std::move(work), wanted] {
        if constexpr (std::is_invocable_v<const Work&, const std::function<bool()>&>) {
            return work(std::function<bool()>([wanted] { return wanted->load(); }));
        } else {
            return work();
        }
    };
    using Result = std::invoke_result_t<decltype(task)&>;
    auto* watcher = new QFutureWatcher<Result>(this);
    m_watcher = watcher;
    beginWaiting();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        if (m_watcher != watcher) return;
        m_watcher = nullptr;
        m_busy.reset();
        const QPointer<BackgroundStep> self(this);
        done(watcher->result());
        // done may have started the next step, which keeps the buttons waiting.
        if (self && !m_watcher) endWaiting();
    });
    watcher->setFuture(QtConcurrent::run(&pool, std::move(task)));
}

}  // namespace trigtest
