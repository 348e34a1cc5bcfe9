#pragma once

// What the teacher's window benchmarks share: a presenter that shows nothing, and waits for the
// window's workers that measure only the window thread's own work.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "ui/NoticePresenter.h"
#include "ui/TeacherWindow.h"

namespace trigtest::bench {

class SilentPresenter : public NoticePresenter {
public:
    void present(const Notice&, QWidget*) override {}
};

// Shows the window and waits until its first reading and counting are done.
inline void showSettled(TeacherWindow& window) {
    window.show();
    while (!window.isSettled()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

// Handles events until the window is settled: the longest pass, in milliseconds, or `longest`
// when none was longer. The wait for the workers in between is idle time.
inline double longestPassUntilSettled(const TeacherWindow& window, double longest) {
    QElapsedTimer timer;
    while (!window.isSettled()) {
        timer.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QThread::msleep(1);
    }
    return longest;
}

}  // namespace trigtest::bench
