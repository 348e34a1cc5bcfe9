// Account lookup against a plain line-by-line read of the same files. The stored passwords are
// written in the clear and logins check them at the minimal hash cost (the first login hashes
// the entry anew), so that hashing does not hide the cost of the lookup itself. Every lookup
// is for the last account so that the whole file is scanned.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace trigtest;

std::string loginOf(long i) { return "student" + std::to_string(i); }
std::string passwordOf(long i) { return "pass" + std::to_string(i * 7919); }

class Accounts {
public:
    explicit Accounts(long count) : m_count(count) {
        std::random_device random;
        m_dir = fs::temp_directory_path() /
                ("trigtest-bench-" + std::to_string(random()) + "-" + std::to_string(count));
        fs::create_directories(m_dir);
        std::ofstream logins(m_dir / files::logins, std::ios::binary);
        std::ofstream passwords(m_dir / files::passwords, std::ios::binary);
        std::ofstream surnames(m_dir / files::surnames, std::ios::binary);
        std::ofstream firstNames(m_dir / files::firstNames, std::ios::binary);
        for (long i = 1; i <= count; ++i) {
            logins << loginOf(i) << "\r\n";
            passwords << passwordOf(i) << "\r\n";
            surnames << "Surname" << i << "\r\n";
            firstNames << "Name" << i << "\r\n";
        }
        resetCounter();
    }
    ~Accounts() {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Registration appends a 0 line to the counter file on every press; put it back.
    void resetCounter() const {
        std::ofstream(m_dir / files::accountCounter, std::ios::binary | std::ios::trunc)
            << ' ' << m_count << " \r\n";
    }

    const fs::path& dir() const { return m_dir; }
    long count() const { return m_count; }

private:
    long m_count;
    fs::path m_dir;
};

const Accounts& accounts(long count) {
    static std::map<long, std::unique_ptr<Accounts>> made;
    auto& slot = made[count];
    if (!slot) slot = std::make_unique<Accounts>(count);
    return *slot;
}

// What the lookups cannot beat: every line of the file read once, compared with the target.
std::size_t bareScan(const fs::path& file, const std::string& target) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::size_t matches = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        matches += line == target;
    }
    return matches;
}

void setItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_logIn(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    RecordStore store(data.dir());
    const std::string login = loginOf(data.count());
    const std::string password = passwordOf(data.count());
    for (auto _ : state) {
        LoginOutcome outcome = logIn(store, login, password, HashCost::minimal());
        if (!outcome.openMenu) state.SkipWithError("login failed");
        benchmark::DoNotOptimize(outcome);
    }
    setItems(state);
}

// The same scan of both files without the write of the current-user file.
void BM_logInWrongPassword(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    RecordStore store(data.dir());
    const std::string login = loginOf(data.count());
    for (auto _ : state) {
        LoginOutcome outcome = logIn(store, login, "wrong", HashCost::minimal());
        if (outcome.lines.size() != 3 || outcome.openMenu) state.SkipWithError("unexpected outcome");
        benchmark::DoNotOptimize(outcome);
    }
    setItems(state);
}

// logIn reads the login file and the password file.
void BM_bareReadLoginAndPasswordFiles(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    const std::string login = loginOf(data.count());
    const std::string password = passwordOf(data.count());
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareScan(data.dir() / files::logins, login));
        benchmark::DoNotOptimize(bareScan(data.dir() / files::passwords, password));
    }
    setItems(state);
}

// A press with a login that is already taken: the whole refusal path, counter update included.
void BM_registerTakenLogin(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    RecordStore store(data.dir());
    const RegistrationForm form{"Surname", "Name", loginOf(data.count()), "secret"};
    for (auto _ : state) {
        RegistrationOutcome outcome = registerAccount(store, form, HashCost::minimal());
        if (outcome.endProgram) state.SkipWithError("taken login was registered");
        benchmark::DoNotOptimize(outcome);
        state.PauseTiming();
        data.resetCounter();
        state.ResumeTiming();
    }
    setItems(state);
}

void BM_bareReadLoginFile(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    const std::string login = loginOf(data.count());
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareScan(data.dir() / files::logins, login));
    }
    setItems(state);
}

// What the store's lock adds to each operation above: register and the login's write take it
// exclusively, the login's lookup shared. Compare with the operations at 1,000 accounts.
void BM_lockExclusive(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    RecordStore store(data.dir());
    for (auto _ : state) {
        const StoreLock lock = store.lockExclusive();
        benchmark::DoNotOptimize(&lock);
    }
}

void BM_lockShared(benchmark::State& state) {
    const Accounts& data = accounts(state.range(0));
    RecordStore store(data.dir());
    for (auto _ : state) {
        const StoreLock lock = store.lockShared();
        benchmark::DoNotOptimize(&lock);
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_logIn)->Apply(sizes);
BENCHMARK(BM_logInWrongPassword)->Apply(sizes);
BENCHMARK(BM_bareReadLoginAndPasswordFiles)->Apply(sizes);
BENCHMARK(BM_registerTakenLogin)->Apply(sizes);
BENCHMARK(BM_bareReadLoginFile)->Apply(sizes);
BENCHMARK(BM_lockExclusive)->Arg(1'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_lockShared)->Arg(1'000)->Unit(benchmark::kMicrosecond);

}  // namespace
