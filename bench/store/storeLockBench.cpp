// How long a writer waits for the store's lock while readers look logins up back to back,
// each reader a store of its own (as separate copies of the program are). The figure that
// matters is the worst wait, reported as the counter worst_ms; the mean is the time per
// iteration.
#include <benchmark/benchmark.h>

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
#include "store/RecordStore.h"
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

}  // namespace
