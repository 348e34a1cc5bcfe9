// How long copies wait for the store's lock, each copy a store of its own (as separate copies of
// the program are). The figures that matter are the worst waits, reported as counters (*_worst_ms),
// and how many were told the files were busy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "accounts/logIn.h"
#include "quiz/testAttempt.h"
#include "store/RecordStore.h"
#include "store/StoreError.h"
#include "store/storeFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace trigtest;

class Folder {
public:
    Folder() {
        std::random_device random;
        m_dir = fs::temp_directory_path() / ("trigtest-bench-lock-" + std::to_string(random()));
        fs::create_directories(m_dir);
        // A class of a few hundred students, so that a lookup is a real read.
        std::ofstream logins(m_dir / files::logins, std::ios::binary);
        std::ofstream passwords(m_dir / files::passwords, std::ios::binary);
        std::ofstream surnames(m_dir / files::surnames, std::ios::binary);
        std::ofstream firstNames(m_dir / files::firstNames, std::ios::binary);
        for (int i = 0; i < 300; ++i) {
            logins << "student" << i << "\r\n";
            passwords << "pass" << i << "\r\n";
            surnames << "Surname" << i << "\r\n";
            firstNames << "Name" << i << "\r\n";
        }
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return m_dir; }

private:
    fs::path m_dir;
};

void BM_WriterAmongReaders(benchmark::State& state) {
    const int readers = static_cast<int>(state.range(0));
    Folder folder;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            RecordStore store(folder.path());
            while (!stop.load(std::memory_order_relaxed))
                benchmark::DoNotOptimize(lookUpLogin(store, "student299"));
        });
    }
    RecordStore writer(folder.path());
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            const StoreLock lock = writer.lockExclusive();
            const double waited =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (waited > worst) worst = waited;
        }
        // A writer comes now and then, not back to back.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_WriterAmongReaders)
    ->Arg(2)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The worst of many waits, kept by several threads.
class WorstWait {
public:
    void add(double ms) {
        double seen = m_worst.load();
        while (ms > seen && !m_worst.compare_exchange_weak(seen, ms)) {
        }
    }
    double value() const { return m_worst.load(); }

private:
    std::atomic<double> m_worst{0};
};

// Writers that finish back to back (each takes the lock exclusively and appends a synced line,
// as a finish does) among readers that look a login up back to back, for a few seconds. Every
// wait for the lock is timed; the lock's own timeout is the program's.
void BM_TurnsBothWays(benchmark::State& state) {
    const int writers = static_cast<int>(state.range(0));
    const int readers = static_cast<int>(state.range(1));
    Folder folder;
    WorstWait readerWorst;
    WorstWait writerWorst;
    std::atomic<long> busy{0};
    std::atomic<long> reads{0};
    std::atomic<long> writes{0};
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < writers; ++i) {
            threads.emplace_back([&, i] {
                RecordStore store(folder.path());
                const std::string file = "writer" + std::to_string(i) + ".erm";
                while (!stop.load(std::memory_order_relaxed)) {
                    const auto start = std::chrono::steady_clock::now();
                    try {
                        const StoreLock lock = store.lockExclusive();
                        writerWorst.add(millisecondsSince(start));
                        store.appendValue(file, "x");
                        ++writes;
                    } catch (const StoreError&) {
                        ++busy;
                    }
                }
            });
        }
        for (int i = 0; i < readers; ++i) {
            threads.emplace_back([&] {
                RecordStore store(folder.path());
                while (!stop.load(std::memory_order_relaxed)) {
                    const auto start = std::chrono::steady_clock::now();
                    try {
                        const StoreLock lock = store.lockShared();
                        readerWorst.add(millisecondsSince(start));
                        benchmark::DoNotOptimize(lookUpLogin(store, "student299"));
                        ++reads;
                    } catch (const StoreError&) {
                        ++busy;
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stop = true;
        for (std::thread& thread : threads) thread.join();
    }
    state.counters["reader_worst_ms"] = readerWorst.value();
    state.counters["writer_worst_ms"] = writerWorst.value();
    state.counters["busy"] = static_cast<double>(busy.load());
    state.counters["reads"] = static_cast<double>(reads.load());
    state.counters["writes"] = static_cast<double>(writes.load());
}
BENCHMARK(BM_TurnsBothWays)
    ->Args({4, 4})
    ->Args({1, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A store folder with `junk` other files in it (a shared folder students fill), a student
// logged in and no results yet.
class JunkFolder : public Folder {
public:
    explicit JunkFolder(long junk) {
        for (long i = 0; i < junk; ++i) std::ofstream(path() / ("junk" + std::to_string(i) + ".txt"));
        std::ofstream(path() / files::currentUser, std::ios::binary) << "student7\r\n";
    }
};

// One copy finishing test after test: the same whatever else lies in the folder.
void BM_FinishAmongJunk(benchmark::State& state) {
    JunkFolder folder(static_cast<long>(state.range(0)));
    RecordStore store(folder.path());
    AnswerSheet sheet;
    for (auto _ : state) {
        const FinishOutcome outcome = finishTest(store, 1, false, sheet, "student7");
        if (!outcome.graded) state.SkipWithError(outcome.notice.text.c_str());
    }
}
BENCHMARK(BM_FinishAmongJunk)->Arg(0)->Arg(300000)->Iterations(200)->Unit(benchmark::kMillisecond);

// The first exclusive lock of a copy lists the folder once for leftovers of a crash.
void BM_FirstExclusiveLockAmongJunk(benchmark::State& state) {
    JunkFolder folder(static_cast<long>(state.range(0)));
    for (auto _ : state) {
        RecordStore copy(folder.path());
        const StoreLock lock = copy.lockExclusive();
        benchmark::DoNotOptimize(&lock);
    }
}
BENCHMARK(BM_FirstExclusiveLockAmongJunk)->Arg(0)->Arg(300000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
