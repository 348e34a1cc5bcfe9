// The teacher's window's first display of many results: the longest the window thread is busy
// in one go once the window is up, until the tables and charts are on screen (stall_ms_*). The
// reading and counting run on workers; a frame is 16 ms. Making and first painting the window
// itself, and painting it whole once filled, cost the same at any number of results (open_ms_*,
// paint_ms_*).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <malloc.h>
#include <memory>
#include <vector>

#include "store/RecordStore.h"
#include "settledWindow.h"
#include "support/teacherStore.h"
#include "ui/BackgroundStep.h"
#include "ui/NoticePresenter.h"
#include "ui/TeacherWindow.h"
#include "ui/teacherView.h"

namespace trigtest {
namespace {

using bench::SilentPresenter;

// What is left for the window thread once the workers are done (a layout put off to the next
// pass, say): the longest of a few passes over the events, in milliseconds.
double drainEvents() {
    double longest = 0;
    QElapsedTimer timer;
    for (int pass = 0; pass < 5; ++pass) {
        timer.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QThread::msleep(1);
    }
    return longest;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The longest the window thread was busy in one go, over the iterations: median and worst.
void countStalls(benchmark::State& state, const std::vector<double>& stalls) {
    state.counters["stall_ms_median"] = median(stalls);
    state.counters["stall_ms_max"] = *std::max_element(stalls.begin(), stalls.end());
}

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
        // Only the handling of events counts; the wait for the workers is idle time.
        const double longest = bench::longestPassUntilSettled(*window, 0);
        stalls.push_back(std::max(longest, drainEvents()));
        // The filled tables and charts paint on the next frame, as any window of this size does.
        timer.restart();
        window->repaint();
        paints.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        window.reset();
        BackgroundStep::waitForStoreSteps();
        state.ResumeTiming();
    }
    countStalls(state, stalls);
    state.counters["open_ms_median"] = median(opens);
    state.counters["paint_ms_median"] = median(paints);
}
BENCHMARK(BM_TeacherWindowFirstDisplay)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A click on a column's header of the results table of 100,000 rows: the longest the window
// thread is busy in one go until the rows stand in the new order (stall_ms_*), the sort itself
// on a worker; then the paint of the table in its new order (paint_ms_median). Clicks alternate
// between the surname and the number right, each sorting afresh.
void BM_TeacherWindowSortClick(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    SilentPresenter presenter;
    TeacherWindow window(store, presenter, QDate(2026, 12, 31));
    bench::showSettled(window);
    auto* table = window.findChild<QTableView*>("resultsTable");
    QHeaderView* header = table->horizontalHeader();
    std::vector<double> stalls;
    std::vector<double> paints;
    int click = 0;
    for (auto _ : state) {
        const int column = click++ % 2 == 0 ? 2 : 8;
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        const double longest =
            bench::longestPassUntilSettled(window, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        stalls.push_back(std::max(longest, drainEvents()));
        // The rows in their new order paint on the next frame, as any window of this size does.
        timer.restart();
        table->repaint();
        paints.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (header->sortIndicatorSection() != column) state.SkipWithError("the click sorted nothing");
    }
    countStalls(state, stalls);
    state.counters["paint_ms_median"] = median(paints);
    BackgroundStep::waitForStoreSteps();
}
BENCHMARK(BM_TeacherWindowSortClick)
    ->Arg(100000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Typing a login into the search box over the results of 100,000 attempts, a key at a time
// ("student1" and back): the longest the window thread is busy in one go until the rows shown
// follow the text (stall_ms_*).
void BM_TeacherWindowSearchKey(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    SilentPresenter presenter;
    TeacherWindow window(store, presenter, QDate(2026, 12, 31));
    bench::showSettled(window);
    // The first paint of the filled window is the display's, not the first key's.
    drainEvents();
    auto* search = window.findChild<QLineEdit*>("studentSearch");
    const QString word = "student1";
    std::vector<double> stalls;
    int key = 0;
    for (auto _ : state) {
        // Forward through the word, then back by Backspace, and again.
        const int at = key++ % (2 * static_cast<int>(word.size()));
        QElapsedTimer timer;
        timer.start();
        if (at < word.size()) {
            QTest::keyClick(search, word[at].toLatin1());
        } else {
            QTest::keyClick(search, Qt::Key_Backspace);
        }
        const double longest =
            bench::longestPassUntilSettled(window, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        stalls.push_back(std::max(longest, drainEvents()));
    }
    countStalls(state, stalls);
    BackgroundStep::waitForStoreSteps();
}
BENCHMARK(BM_TeacherWindowSearchKey)
    ->Arg(100000)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the window's worker makes of one snapshot for the period of every attempt: the three
// tables as shown, their sort keys, and the numbers behind the charts (held_mb: the heap they
// keep while shown).
void BM_TeacherWindowView(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    const ReportSnapshot snapshot = readReportSnapshot(store);
    double held = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto view = std::make_unique<TeacherView>(makeTeacherView(snapshot, {}));
        held = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["held_mb"] = held;
}
BENCHMARK(BM_TeacherWindowView)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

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
