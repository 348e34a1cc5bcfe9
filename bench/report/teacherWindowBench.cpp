// The teacher's window's first display of many results: the longest the window thread is busy
// in one go once the window is up, until the tables and charts are on screen (stall_ms_*). The
// reading and counting run on workers; a frame is 16 ms. Making and first painting the window
// itself, and painting it whole once filled, cost the same at any number of results (open_ms_*,
// paint_ms_*).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <vector>

#include "store/RecordStore.h"
#include "teacherStore.h"
#include "ui/BackgroundStep.h"
#include "ui/NoticePresenter.h"
#include "ui/TeacherWindow.h"

namespace trigtest {
namespace {

class SilentPresenter : public NoticePresenter {
public:
    void present(const Notice&, QWidget*) override {}
};

void BM_TeacherWindowFirstDisplay(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    SilentPresenter presenter;
    std::vector<double> stalls;
    std::vector<double> opens;
    std::vector<double> paints;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<TeacherWindow>(store, presenter, QDate(2026, 12, 31));
        window->show();
        window->repaint();
        opens.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        double longest = 0;
        while (!window->isSettled()) {
            // Only the handling of events counts; the wait for the workers is idle time.
            timer.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
            QThread::msleep(1);
        }
        stalls.push_back(longest);
        // The filled tables and charts paint on the next frame, as any window of this size does.
        timer.restart();
        window->repaint();
        paints.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        window.reset();
        BackgroundStep::waitForStoreSteps();
        state.ResumeTiming();
    }
    std::sort(stalls.begin(), stalls.end());
    std::sort(opens.begin(), opens.end());
    state.counters["stall_ms_median"] = stalls[stalls.size() / 2];
    state.counters["stall_ms_max"] = stalls.back();
    std::sort(paints.begin(), paints.end());
    state.counters["open_ms_median"] = opens[opens.size() / 2];
    state.counters["paint_ms_median"] = paints[paints.size() / 2];
}
BENCHMARK(BM_TeacherWindowFirstDisplay)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace trigtest

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
