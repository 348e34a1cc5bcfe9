// The teacher's tables at many results with details, against a bare read of the same files.
#include <benchmark/benchmark.h>

#include "report/csv.h"
#include "report/exportReport.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/teacherStore.h"

namespace trigtest {
namespace {

// Every line of the nine files through the store's reader, and nothing made of them.
void BM_BareReadOfTheFiles(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    for (auto _ : state) {
        const StoreLock lock = store.lockShared();
        std::size_t bytes = 0;
        for (const char* file : {files::logins, files::passwords, files::surnames, files::firstNames,
                                 files::results, attemptLogFile}) {
            store.forEachValue(file, std::nullopt, [&](std::string_view value) {
                bytes += value.size();
                return true;
            });
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
}

// What --export-results, --export-summary and --export-items do together, without the writing:
// one snapshot, three tables, three CSV texts.
void BM_ThreeTables(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    for (auto _ : state) {
        const ReportSnapshot snapshot = readReportSnapshot(store);
        std::size_t bytes = 0;
        std::size_t rows = 0;
        for (const Report report : {Report::Results, Report::Summary, Report::Items})
            bytes += reportCsv(report, snapshot, {}, rows).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
}

// The parts of it: the snapshot alone, and each table from one snapshot read before.
void BM_Snapshot(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    for (auto _ : state) benchmark::DoNotOptimize(readReportSnapshot(store));
}

void BM_OneTable(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    const ReportSnapshot snapshot = readReportSnapshot(store);
    const auto report = static_cast<Report>(state.range(1));
    for (auto _ : state) {
        std::size_t rows = 0;
        benchmark::DoNotOptimize(reportCsv(report, snapshot, {}, rows));
    }
}

// The results table with the attempts begun and never finished: one for every ten results,
// spread over the lesson, merged into the results in the order of time.
void BM_ResultsWithUnfinished(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    ReportSnapshot snapshot = readReportSnapshot(store);
    for (long long i = 0; i < state.range(0) / 10; ++i) {
        AttemptTime time{2026, 12, 31, 8, static_cast<int>(i * 7 % 60), 0, 180};
        snapshot.addUnfinished("student" + std::to_string(i % bench::TeacherStore::students),
                               ResultDetails::started(time, static_cast<std::uint32_t>(100000 + i)));
    }
    for (auto _ : state) {
        std::size_t rows = 0;
        benchmark::DoNotOptimize(reportCsv(Report::Results, snapshot, ReportOptions({}, true), rows));
    }
}

// Each report of one class of three: the students of 7А, a third of the results.
void BM_OneClass(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    ReportSnapshot snapshot = readReportSnapshot(store);
    const char* const names[] = {"7А", "7Б", "10В"};
    for (int s = 0; s < bench::TeacherStore::students; ++s)
        snapshot.classes.classOf["student" + std::to_string(s)] = names[s % 3];
    const auto report = static_cast<Report>(state.range(1));
    const ReportOptions options({}, false, std::string("7А"));
    for (auto _ : state) {
        std::size_t rows = 0;
        benchmark::DoNotOptimize(reportCsv(report, snapshot, options, rows));
    }
}

// One student's name as long as a folder's line beside every other result: the table takes
// what it writes (bytes_reserved against bytes_written), not results × its longest row.
void BM_ResultsBesideALongName(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    ReportSnapshot snapshot = readReportSnapshot(store);
    snapshot.accounts.push_back({"long", "", std::string(64 * 1024, 'x'), "Имя"});
    snapshot.add("long", "5");
    std::size_t reserved = 0, written = 0;
    for (auto _ : state) {
        std::size_t rows = 0;
        const std::string csv = reportCsv(Report::Results, snapshot, {}, rows);
        reserved = csv.capacity();
        written = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["bytes_reserved"] = static_cast<double>(reserved);
    state.counters["bytes_written"] = static_cast<double>(written);
}

BENCHMARK(BM_BareReadOfTheFiles)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ThreeTables)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK(BM_Snapshot)->Arg(100000)->Unit(benchmark::kMillisecond);
// 0 the results, 1 the summary, 2 the item analysis (and the test's statistics), 3 the journal.
BENCHMARK(BM_OneTable)->ArgsProduct({{100000}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneClass)->ArgsProduct({{100000}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultsBesideALongName)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultsWithUnfinished)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trigtest
