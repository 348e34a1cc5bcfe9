// The teacher's printed report as PDF, the full results table of the period included: how long
// writing it takes (it runs on the window thread, like the print dialog) and how many pages it
// fills, at a lesson's worth of results up to a store's years.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/utf8Path.h"
#include "store/RecordStore.h"
#include "settledWindow.h"
#include "support/teacherStore.h"
#include "ui/BackgroundStep.h"
#include "ui/NoticePresenter.h"
#include "ui/TeacherWindow.h"

namespace trigtest {
namespace {

using bench::SilentPresenter;

double pagesOf(const std::filesystem::path& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    double pages = 0;
    for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        if (text.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

void BM_TeacherReportPdf(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    SilentPresenter presenter;
    TeacherWindow window(store, presenter, QDate(2026, 12, 31));
    bench::showSettled(window);
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() / ("trigtest-bench-report-" + std::to_string(std::random_device{}()) + ".pdf");
    for (auto _ : state) {
        if (window.writePdf(QString::fromStdString(utf8Of(pdf)))) state.SkipWithError("the report was not written");
    }
    state.counters["pages"] = pagesOf(pdf);
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1e6;
    std::filesystem::remove(pdf);
    BackgroundStep::waitForStoreSteps();
}
BENCHMARK(BM_TeacherReportPdf)->Arg(100)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
