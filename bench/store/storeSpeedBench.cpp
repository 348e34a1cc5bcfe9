// What the store's readers and its one writer cost at 1,000 and 100,000 results, against a bare
// read of the same files (read in blocks, lines counted) in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "quiz/listGrades.h"
#include "quiz/testAttempt.h"
#include "report/csv.h"
#include "report/exportReport.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace trigtest;

constexpr int students = 300;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A class of 300 students and `results` finished tests, written directly; student7 logged in.
class Lab {
public:
    explicit Lab(long long results)
        : m_directory(fs::temp_directory_path() /
                      ("trigtest-bench-speed-" + std::to_string(std::random_device{}()))),
          m_results(results) {
        fs::create_directories(m_directory);
        std::string logins, passwords, surnames, firstNames;
        for (int i = 0; i < students; ++i) {
            logins += "student" + std::to_string(i) + "\r\n";
            passwords += "pass" + std::to_string(i) + "\r\n";
            surnames += "Surname" + std::to_string(i) + "\r\n";
            firstNames += "Name" + std::to_string(i) + "\r\n";
        }
        writeFile(m_directory / files::logins, logins);
        writeFile(m_directory / files::passwords, passwords);
        writeFile(m_directory / files::surnames, surnames);
        writeFile(m_directory / files::firstNames, firstNames);
        writeFile(m_directory / files::accountCounter, " " + std::to_string(students) + " \r\n");
        std::string log;
        for (long long i = 0; i < results; ++i) {
            log += "student" + std::to_string(i % students) + "\r\n";
            log += std::to_string(2 + i % 4) + "\r\n";
        }
        writeFile(m_directory / files::results, log);
        m_logSize = log.size();
        restore();
        writeFile(m_directory / files::currentUser, "student7\r\n");
    }
    ~Lab() {
        std::error_code ignored;
        fs::remove_all(m_directory, ignored);
    }
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    const fs::path& directory() const { return m_directory; }

    // Undoes a finish.
    void restore() {
        fs::resize_file(m_directory / files::results, m_logSize);
        writeFile(m_directory / files::resultCounter, " " + std::to_string(m_results) + " \r\n");
    }

private:
    fs::path m_directory;
    long long m_results;
    std::uintmax_t m_logSize = 0;
};

// Reads the files in 64 KiB blocks and counts their lines: what any reader must at least do.
std::size_t bareRead(const Lab& lab, const std::vector<const char*>& names) {
    std::vector<char> buffer(65536);
    std::size_t lines = 0;
    for (const char* name : names) {
        std::FILE* file = std::fopen((lab.directory() / name).string().c_str(), "rb");
        if (!file) continue;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
            for (const char* at = buffer.data();
                 (at = static_cast<const char*>(
                      std::memchr(at, '\n', static_cast<std::size_t>(buffer.data() + got - at))));
                 ++at)
                ++lines;
        }
        std::fclose(file);
    }
    return lines;
}

const std::vector<const char*> historyFiles{files::currentUser, files::results};
const std::vector<const char*> exportFiles{files::logins, files::passwords, files::surnames,
                                           files::firstNames, files::results};

void BM_BareReadHistoryFiles(benchmark::State& state) {
    Lab lab(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(bareRead(lab, historyFiles));
    state.SetComplexityN(state.range(0));
}

void BM_BareReadExportFiles(benchmark::State& state) {
    Lab lab(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(bareRead(lab, exportFiles));
    state.SetComplexityN(state.range(0));
}

// The same files through the store's own reader (line ends, blanks, code page), nothing kept:
// what every reader of the store pays before it makes anything of a line.
void BM_StoreReaderExportFiles(benchmark::State& state) {
    Lab lab(state.range(0));
    RecordStore store(lab.directory());
    for (auto _ : state) {
        const StoreLock lock = store.lockShared();
        std::size_t bytes = 0;
        for (const char* file : exportFiles) {
            store.forEachValueOf(file, std::nullopt, [&](std::string_view value) {
                bytes += value.size();
                return true;
            });
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
}

void BM_GradeHistory(benchmark::State& state) {
    Lab lab(state.range(0));
    RecordStore store(lab.directory());
    for (auto _ : state) {
        HistoryOutcome outcome = listGrades(store, "student7");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetComplexityN(state.range(0));
}

// What the exports read from the store: every account and every result, under one lock.
void BM_ExportSnapshot(benchmark::State& state) {
    Lab lab(state.range(0));
    RecordStore store(lab.directory());
    for (auto _ : state) benchmark::DoNotOptimize(readReportSnapshot(store));
    state.SetComplexityN(state.range(0));
}

// Both exports up to their table's bytes, made as the export makes them; writing them out is the
// file system's time.
void BM_ExportTable(benchmark::State& state) {
    Lab lab(state.range(0));
    RecordStore store(lab.directory());
    const Report report = state.range(1) == 0 ? Report::Results : Report::Summary;
    for (auto _ : state) {
        const ReportSnapshot snapshot = readReportSnapshot(store);
        std::size_t rows = 0;
        benchmark::DoNotOptimize(reportCsv(report, snapshot, {}, rows));
    }
    state.SetComplexityN(state.range(0));
}

// The whole export, its synced file included.
void BM_ExportToFile(benchmark::State& state) {
    Lab lab(state.range(0));
    RecordStore store(lab.directory());
    const Report report = state.range(1) == 0 ? Report::Results : Report::Summary;
    const std::string target = (fs::temp_directory_path() /
                                ("trigtest-bench-export-" + std::to_string(std::random_device{}()) + ".csv"))
                                   .string();
    for (auto _ : state) {
        const ExportOutcome outcome = exportReport(store, report, target);
        if (!outcome.ok) state.SkipWithError(outcome.error.c_str());
    }
    std::error_code ignored;
    fs::remove(target, ignored);
    state.SetComplexityN(state.range(0));
}

// A finish appends one pair: its cost must not grow with the results already there.
void BM_Finish(benchmark::State& state) {
    Lab lab(state.range(0));
    RecordStore store(lab.directory());
    AnswerSheet sheet;
    for (auto _ : state) {
        const FinishOutcome outcome = finishTest(store, 1, false, sheet, "student7");
        state.PauseTiming();
        if (!outcome.graded) state.SkipWithError(outcome.notice.text.c_str());
        lab.restore();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BareReadHistoryFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_GradeHistory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_BareReadExportFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_StoreReaderExportFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_ExportSnapshot)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_ExportTable)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"results", "summary"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportToFile)
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->ArgNames({"results", "summary"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Finish)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
