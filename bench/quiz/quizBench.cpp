/*
 * Times finishing a test and listing one student's grades over stores of growing size, beside a
 * plain line read of the results log and the cost of taking the lock alone. Each benchmark builds
 * its own temporary store through RecordedStore before the timed loop, and the folder is removed
 * when the function returns. The finish benchmark also rolls its store back between iterations, so
 * the sizes noted while building must match the files on disk.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "quiz/listGrades.h"
#include "quiz/testAttempt.h"
#include "store/RecordStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;

// Replaces whatever the file held. Binary mode keeps the bytes as given, so a string's size is
// also the file's size, which restore() relies on.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A store folder holding `results` finished tests of 50 students, written directly.
class RecordedStore {
public:
    explicit RecordedStore(long long results)
        : m_directory(fs::temp_directory_path() /
                      ("trigtest-bench-quiz-" + std::to_string(std::random_device{}()))),
          m_results(results) {
        fs::create_directories(m_directory);
        std::string log;
        std::string attempts = attemptLogHeader() + "\r\n";
        // Each result takes two lines in the log, a login and a grade from 2 to 5. For i = 57
        // these are student7 and 2 + 57 % 4 = 3, with result number 58 in the details.
        for (long long i = 0; i < results; ++i) {
            log += "student";
            log += std::to_string(i % 50);
            log += "\r\n";
            log += std::to_string(2 + i % 4);
            log += "\r\n";
            AttemptRecord details;
            details.result = static_cast<std::size_t>(i + 1);
            details.login = "student" + std::to_string(i % 50);
            details.time = {2026, 12, 31, 9, 0, 0, 180};
            details.computer = "PC";
            details.variant = 1;
            details.score = 1;
            details.grade = "2";
            attempts += attemptLine(details) + "\r\n";
        }
        writeFile(logPath(), log);
        m_logSize = log.size();
        // Every result with its details, as a store written by this version holds them.
        writeFile(m_directory / attemptLogFile, attempts);
        m_attemptsSize = attempts.size();
        restoreCounter();
        writeFile(m_directory / files::currentUser, "student7\r\n");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~RecordedStore() {
        std::error_code ignored;
        fs::remove_all(m_directory, ignored);
    }

    const fs::path& directory() const { return m_directory; }
    fs::path logPath() const { return m_directory / files::results; }

    // Undoes a finish: the log back to its recorded results, the counter back to their number.
    void restore() {
        // Cutting to the noted size removes only what was appended; a change to earlier bytes
        // would stay. The cost of rewriting the whole log is avoided as well.
        fs::resize_file(logPath(), m_logSize);
        fs::resize_file(m_directory / attemptLogFile, m_attemptsSize);
        restoreCounter();
    }

private:
    // For 1000 results the file holds " 1000 " and a line end, replacing any lines added since.
    void restoreCounter() {
        std::string counter = " ";
        counter += std::to_string(m_results);
        counter += " \r\n";
        writeFile(m_directory / files::resultCounter, counter);
    }

    fs::path m_directory;
    long long m_results;
    std::size_t m_logSize = 0;
    std::size_t m_attemptsSize = 0;
};

// The floor for the log alone: 1000 results give 2000 lines, and the attempts file is not read.
void BM_BareLogRead(benchmark::State& state) {
    RecordedStore recorded(state.range(0));
    for (auto _ : state) {
        std::ifstream in(recorded.logPath(), std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ListGrades(benchmark::State& state) {
    RecordedStore recorded(state.range(0));
    // Declared after the folder's owner, so it is destroyed before the folder is removed.
    RecordStore store(recorded.directory());
    for (auto _ : state) {
        // student7 owns one result in fifty: 20 of 1000, 2000 of 100000.
        HistoryOutcome outcome = listGrades(store, "student7");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetComplexityN(state.range(0));
}

// Each finish adds a result; the pause puts the store back so every iteration sees the same
// number of results.
void BM_FinishTest(benchmark::State& state) {
    RecordedStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    AnswerSheet sheet;
    sheet.setTicked(AnswerSheet::checkNoFor(2, 3), true);
    for (auto _ : state) {
        FinishOutcome outcome = finishTest(store, 1, false, sheet, "student7");
        benchmark::DoNotOptimize(outcome);
        state.PauseTiming();
        if (!outcome.graded) state.SkipWithError(outcome.notice.text.c_str());
        recorded.restore();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// What the store's lock adds: finishTest takes it exclusively, listGrades shared. Compare with
// those two at 1,000 results.
void BM_LockExclusive(benchmark::State& state) {
    RecordedStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    for (auto _ : state) {
        // The lock goes out of scope at the end of each iteration, so its release is timed too.
        const StoreLock lock = store.lockExclusive();
        benchmark::DoNotOptimize(&lock);
    }
}

void BM_LockShared(benchmark::State& state) {
    RecordedStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    for (auto _ : state) {
        const StoreLock lock = store.lockShared();
        benchmark::DoNotOptimize(&lock);
    }
}

BENCHMARK(BM_LockExclusive)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockShared)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Runs at 1000, 10000 and 100000 results; the linear fit uses the count each run passes to
// SetComplexityN.
BENCHMARK(BM_BareLogRead)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ListGrades)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FinishTest)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace trigtest
