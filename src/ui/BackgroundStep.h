#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/controls.h"

class QAbstractButton;
class QWidget;

namespace trigtest {

// Runs the slow middle step of an operation (a password hash) on the thread pool and hands its
// result back on the window thread. Meanwhile the window shows the wait cursor and its buttons
// wait, so a second press starts nothing. The step is a child of its window: abandoned, or
// deleted along with the window, it never calls back, so the store step after it never runs.
class BackgroundStep : public QObject {
public:
    explicit BackgroundStep(QWidget* window);

    // work runs on a worker and must not touch the store or any widget; done(result) runs on
    // the window thread, with the cursor already back and the buttons still waiting.
    template <typename Work, typename Done>
    void start(Work work, Done done);

    // Forgets a running step: its result will be dropped.
    void abandon();

private:
    void beginWaiting();
    void endWaiting();

    QWidget* m_window;
    QPointer<QObject> m_watcher;
    std::optional<BusyCursor> m_busy;
    QList<QPointer<QAbstractButton>> m_waitingButtons;
};

template <typename Work, typename Done>
void BackgroundStep::start(Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    abandon();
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
        if (self) endWaiting();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace trigtest
