// The attempt log's readers on a lab's log of 100,000 finishes: as older copies wrote it (version
// 1 only), and as copies that record each start write it, with fixed and with generated
// variants, one attempt in ten begun and never finished.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "lab/FolderLabStore.h"
#include "lab/FolderResultsStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"

namespace {

using namespace trigtest;
namespace fs = std::filesystem;

enum Shape { versionOneOnly = 0, fixedWithStarts = 1, generatedWithStarts = 2 };

class Lab {
public:
    static constexpr int students = 30;

    Lab(long long results, int shape)
        : m_directory(fs::temp_directory_path() /
                      ("trigtest-bench-log-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(m_directory);
        std::string logins, passwords, surnames, names;
        for (int s = 0; s < students; ++s) {
            logins += "student" + std::to_string(s) + "\r\n";
            passwords += "pw\r\n";
            surnames += "Surname" + std::to_string(s) + "\r\n";
            names += "Name\r\n";
        }
        write(files::logins, logins);
        write(files::passwords, passwords);
        write(files::surnames, surnames);
        write(files::firstNames, names);
        write(files::accountCounter, " " + std::to_string(students) + " \r\n");
        std::string log;
        std::string attempts = attemptLogHeader() + "\r\n";
        std::mt19937 random(7);
        for (long long i = 0; i < results; ++i) {
            AttemptRecord record;
            record.result = static_cast<std::size_t>(i + 1);
            record.login = "student" + std::to_string(i % students);
            record.time = {2026, 12, 31, 8, static_cast<int>(i % 60), 0, 180};
            record.computer = "PC-" + std::to_string(i % 12);
            record.variant = shape == generatedWithStarts ? static_cast<int>(100000 + random() % 900000)
                                                          : static_cast<int>(1 + i % 5);
            record.score = 1;
            for (int q = 0; q < 7; ++q) {
                const auto option = static_cast<std::size_t>(random() % 3);
                record.boxes[static_cast<std::size_t>(q) * 3 + option] = true;
                record.right[static_cast<std::size_t>(q)] = option == 0;
                record.score += option == 0 ? 1 : 0;
            }
            record.grade = record.score <= 3 ? "2" : record.score <= 5 ? "3" : record.score <= 7 ? "4" : "5";
            log += record.login + "\r\n" + record.grade + "\r\n";
            if (shape != versionOneOnly) {
                const AttemptStart start{record.login, record.time, record.computer, record.variant};
                // One in ten closed the window and began again on another variant.
                if (i % 10 == 0) {
                    AttemptStart abandoned = start;
                    abandoned.variant =
                        shape == generatedWithStarts ? 100000 + static_cast<int>(i % 900000) : 1;
                    attempts += attemptStartLine(abandoned) + "\r\n";
                }
                attempts += attemptStartLine(start) + "\r\n";
            }
            attempts += attemptLine(record) + "\r\n";
        }
        write(files::results, log);
        write(files::resultCounter, " " + std::to_string(results) + " \r\n");
        write(attemptLogFile, attempts);
        write(files::currentUser, "student7\r\n");
    }
    ~Lab() {
        std::error_code ignored;
        fs::remove_all(m_directory, ignored);
    }
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    const fs::path& directory() const { return m_directory; }

private:
    void write(const char* file, const std::string& bytes) {
        std::ofstream out(m_directory / file, std::ios::binary);
        out << bytes;
    }

    fs::path m_directory;
};

// Everything the teacher's tables are made from: results, details and the unfinished attempts.
void BM_TeacherRead(benchmark::State& state) {
    Lab lab(state.range(0), static_cast<int>(state.range(1)));
    RecordStore store(lab.directory());
    FolderResultsStore teacher(store);
    for (auto _ : state) {
        ResultsRead read = teacher.readResults();
        if (!read.snapshot) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read);
    }
}

void BM_UnfinishedAttempts(benchmark::State& state) {
    Lab lab(state.range(0), static_cast<int>(state.range(1)));
    RecordStore store(lab.directory());
    for (auto _ : state) benchmark::DoNotOptimize(readUnfinishedAttempts(store));
}

// A start reads the log's first line only: its cost must not grow with the log.
void BM_Start(benchmark::State& state) {
    Lab lab(state.range(0), fixedWithStarts);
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
