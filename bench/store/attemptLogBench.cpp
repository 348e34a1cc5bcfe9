// The attempt log's readers on a lab's log of 100,000 finishes: as older copies wrote it (version
// 1 only), and as copies that record each start write it, with fixed and with generated
// variants, one attempt in ten begun and never finished.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

#include "lab/FolderLabStore.h"
#include "lab/FolderResultsStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "support/teacherStore.h"

namespace {

using namespace trigtest;
namespace fs = std::filesystem;

using bench::AttemptLog;
using bench::TeacherStore;

constexpr AttemptLog shapeOf(std::int64_t argument) { return static_cast<AttemptLog>(argument); }

// Everything the teacher's tables are made from: results, details and the unfinished attempts.
void BM_TeacherRead(benchmark::State& state) {
    const TeacherStore lab(state.range(0), {2026, 12, 31, 8, 0, 0, 180}, shapeOf(state.range(1)));
    RecordStore store(lab.directory());
    FolderResultsStore teacher(store);
    for (auto _ : state) {
        ResultsRead read = teacher.readResults();
        if (!read.snapshot) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read);
    }
}

void BM_UnfinishedAttempts(benchmark::State& state) {
    const TeacherStore lab(state.range(0), {2026, 12, 31, 8, 0, 0, 180}, shapeOf(state.range(1)));
    RecordStore store(lab.directory());
    for (auto _ : state) benchmark::DoNotOptimize(readUnfinishedAttempts(store));
}

// A start reads the log's first line only: its cost must not grow with the log.
void BM_Start(benchmark::State& state) {
    const TeacherStore lab(state.range(0), {2026, 12, 31, 8, 0, 0, 180}, AttemptLog::WithStarts);
    RecordStore store(lab.directory());
    FolderLabStore seat(store);
    const std::uintmax_t size = fs::file_size(lab.directory() / attemptLogFile);
    for (auto _ : state) {
        const StartedAttempt attempt = seat.startAttempt("student7");
        state.PauseTiming();
        if (!attempt.drawn) state.SkipWithError(attempt.notice ? attempt.notice->text.c_str() : "?");
        fs::resize_file(lab.directory() / attemptLogFile, size);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_TeacherRead)->ArgsProduct({{100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnfinishedAttempts)->ArgsProduct({{100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
