// What the window thread spends on a press: the menu's grade history and the test window's
// first open and maximising. Run from a release build; the window must stay under a frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "ui/LinesBox.h"

#include "lab/FolderLabStore.h"
#include "store/RecordStore.h"
#include "ui/AppContext.h"
#include "ui/Form1.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/NoticePresenter.h"
#include "ui/appearance.h"

namespace {

using namespace trigtest;

// A store folder of its own, written directly as the program would have left it.
class BenchStore {
public:
    BenchStore() : m_store(m_dir.path().toStdString()) {}
    RecordStore& store() { return m_store; }
    void write(const std::string& file, const std::string& bytes) {
        std::ofstream(m_dir.filePath(QString::fromStdString(file)).toStdString(), std::ios::binary) << bytes;
    }
    void logIn(const std::string& login) { write("fam.erm", login + "\r\n"); }
    void record(long long results, const std::string& login) {
        std::string log;
        for (long long i = 0; i < results; ++i) log += login + "\r\n" + std::to_string(2 + i % 4) + "\r\n";
        write("itog.erm", log);
        write("kol.erm", " " + std::to_string(results) + " \r\n");
    }

private:
    QTemporaryDir m_dir;
    RecordStore m_store;
};

class CountingPresenter : public NoticePresenter {
public:
    void present(const Notice&, QWidget*) override { ++m_count; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

struct Menu {
    BenchStore store;
    FolderLabStore lab{store.store()};
    CountingPresenter presenter;
    std::unique_ptr<Form4> window;

    explicit Menu(long long results) {
        store.record(results, "ann");
        store.logIn("ann");
        AppContext context;
        context.lab = &lab;
        context.presenter = &presenter;
        context.endProgram = [] {};
        window = std::make_unique<Form4>(context, "ann");
        window->show();
        QCoreApplication::processEvents();
    }

    // One press of "Посмотреть историю оценок" until its notice is shown. Returns the longest
    // the window thread was busy in one go, in milliseconds.
    double pressHistory() {
        auto* button = window->findChild<QPushButton*>("Command2");
        const int before = presenter.count();
        QElapsedTimer timer;
        timer.start();
        button->click();
        double longest = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        while (presenter.count() == before || !button->isEnabled()) {
            timer.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        // The box repaints on the next frame: that too is the window thread's.
        timer.restart();
        window->repaint();
        return std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
};

void reportStall(benchmark::State& state, const std::vector<double>& stalls) {
    if (stalls.empty()) return;
    std::vector<double> sorted = stalls;
    std::sort(sorted.begin(), sorted.end());
    state.counters["stall_ms_median"] = sorted[sorted.size() / 2];
    state.counters["stall_ms_max"] = sorted.back();
}

struct TestWindowContext {
    BenchStore store;
    FolderLabStore lab{store.store(), [] { return 0.5f; }};
    CountingPresenter presenter;
    AppContext context;
    // Begun on the store's worker in the program, before the window thread makes the window.
    StartedAttempt attempt = lab.startAttempt("ann");
    TestWindowContext() {
        store.logIn("ann");
        context.lab = &lab;
        context.presenter = &presenter;
    }
};

// Made, shown and painted, as the menu's first button does it once the attempt has begun.
void openTestWindow(const TestWindowContext& env) {
    auto* window = new Form3(env.context, env.attempt, "ann");
    window->show();
    // Exposing and the first paint arrive as events.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    delete window;
}

// The first test window of the program's life: whatever is loaded on first use is paid here.
// Registered first, so that no other window has loaded anything before; one sample per run.
void BM_TestWindowFirstOpen(benchmark::State& state) {
    TestWindowContext env;
    // As in the program, the login window and the menu have been on screen before.
    Form1 login(env.context);
    login.show();
    Form4 menu(env.context, "ann");
    menu.show();
    QCoreApplication::processEvents();
    for (auto _ : state) openTestWindow(env);
}
BENCHMARK(BM_TestWindowFirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh menu each time: the press as a student makes it.
void BM_HistoryPress(benchmark::State& state) {
    std::vector<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        auto menu = std::make_unique<Menu>(state.range(0));
        state.ResumeTiming();
        stalls.push_back(menu->pressHistory());
        state.PauseTiming();
        menu.reset();
        state.ResumeTiming();
    }
    reportStall(state, stalls);
}
BENCHMARK(BM_HistoryPress)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Press after press on one menu: the box keeps every line, and must stay cheap as it grows.
void BM_HistoryPressIntoAFullBox(benchmark::State& state) {
    Menu menu(state.range(0));
    for (int i = 0; i < 10; ++i) menu.pressHistory();
    std::vector<double> stalls;
    for (auto _ : state) stalls.push_back(menu.pressHistory());
    state.counters["lines_held"] =
        static_cast<double>(menu.window->findChild<LinesBox*>("statusLines")->lines().size());
    reportStall(state, stalls);
}
BENCHMARK(BM_HistoryPressIntoAFullBox)
    ->Arg(10000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Five presses in a row on one menu at many results: the fifth must cost the window no more
// than the first (press1_ms_*, press5_ms_*: over fresh menus, one series each).
void BM_HistoryPressFiveInARow(benchmark::State& state) {
    std::vector<double> firsts;
    std::vector<double> fifths;
    for (auto _ : state) {
        state.PauseTiming();
        auto menu = std::make_unique<Menu>(state.range(0));
        state.ResumeTiming();
        for (int press = 1; press <= 5; ++press) {
            const double stall = menu->pressHistory();
            if (press == 1) firsts.push_back(stall);
            if (press == 5) fifths.push_back(stall);
        }
        state.PauseTiming();
        menu.reset();
        state.ResumeTiming();
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(fifths.begin(), fifths.end());
    state.counters["press1_ms_median"] = firsts[firsts.size() / 2];
    state.counters["press1_ms_max"] = firsts.back();
    state.counters["press5_ms_median"] = fifths[fifths.size() / 2];
    state.counters["press5_ms_max"] = fifths.back();
}
BENCHMARK(BM_HistoryPressFiveInARow)
    ->Arg(100000)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every later open.
void BM_TestWindowOpen(benchmark::State& state) {
    TestWindowContext env;
    for (auto _ : state) openTestWindow(env);
}
BENCHMARK(BM_TestWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_TestWindowMaximise(benchmark::State& state) {
    TestWindowContext env;
    Form3 window(env.context, env.attempt, "ann");
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.showMaximized();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.showNormal();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TestWindowMaximise)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // One full-HD screen, as a lab PC has: the test window is larger than the offscreen default.
    QTemporaryFile screens;
    if (screens.open()) {
        screens.write(R"({"screens": [{"name": "lab", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                      R"( "logicalDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
    }
    QApplication app(argc, argv);
    // As the program starts: fonts substituted and loaded, the icon made.
    setUpAppearance();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
