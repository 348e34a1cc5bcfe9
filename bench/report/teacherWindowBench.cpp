// The teacher's window's first display of many results: the longest the window thread is busy
// in one go, from making the window until the tables and charts are on screen. The reading and
// counting run on workers; a frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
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
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<TeacherWindow>(store, presenter, QDate(2026, 12, 31));
        window->show();
        double longest = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        while (!window->isSettled()) {
            timer.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        // The filled tables and charts paint on the next frame: that too is the window thread's.
        timer.restart();
        window->repaint();
        QCoreApplication::processEvents();
        longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        stalls.push_back(longest);
        state.PauseTiming();
        window.reset();
        BackgroundStep::waitForStoreSteps();
        state.ResumeTiming();
    }
    std::sort(stalls.begin(), stalls.end());
    state.counters["stall_ms_median"] = stalls[stalls.size() / 2];
    state.counters["stall_ms_max"] = stalls.back();
}
BENCHMARK(BM_TeacherWindowFirstDisplay)->Arg(1000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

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
