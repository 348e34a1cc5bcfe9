// The school service as a lab's PC reaches it, against the folder store on the same machine, in
// one run: a finish and a login through the program's own client (HTTPS to 127.0.0.1, the
// certificate checked, as a lab connects) beside the folder's, what a call costs at least, and
// 30 copies at once doing what students do. The ratios and the copies' worst times are summed
// up at the end.
//
// One command starts a throw-away service, runs this and removes the service again:
//   bench/server/run.sh BUILD_DIR [benchmark options]
// Without a service (no TRIGTEST_SERVICE_DIR) only the folder's figures are measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "accounts/PasswordHash.h"
#include "benchStores.h"
#include "lab/FolderLabStore.h"
#include "labCopies.h"
#include "protocol/protocol.h"
#include "remote/ServiceLabStore.h"
#include "store/RecordStore.h"

namespace trigtest::bench {
namespace {

namespace fs = std::filesystem;

fs::path ownProgram;

// The service for a benchmark, or why it is skipped.
const BenchService* serviceFor(benchmark::State& state) {
    if (const BenchService* service = benchService()) return service;
    state.SkipWithError("no service: TRIGTEST_SERVICE_DIR is not set (see bench/server/run.sh)");
    return nullptr;
}

std::unique_ptr<ServiceClient> clientOf(const BenchService& service) {
    return std::make_unique<ServiceClient>(*parseServiceAddress(service.url).address, service.ca);
}

// A student of a store folder with a seat of its own, registered with the hash cost `cost`.
struct FolderStudent {
    explicit FolderStudent(const HashCost& cost) : lab(records, timeOfDayUniform, cost) {
        records.setSeatDirectory(folder.seat("seat"));
        registerAccount(records, {"Фамилия", "Имя", login, password}, cost);
    }
    BenchFolder folder;
    RecordStore records{folder.path()};
    FolderLabStore lab;
    std::string login = uniqueLogin("bench");
    std::string password = "pw-" + login;
};

// A new student of the service, logged in at a seat of the benchmark.
struct ServiceStudent {
    explicit ServiceStudent(const BenchService& service) : seat(clientOf(service), "bench") {
        const RegistrationForm form{"Фамилия", "Имя", login, "pw"};
        registered = seat.registerStudent(form, checkRegistrationForm(form), {}).endProgram &&
                     seat.logIn(login, "pw", {}).openMenu;
    }
    ServiceLabStore seat;
    std::string login = uniqueLogin("bench");
    bool registered = false;
};

// --- A finish ----------------------------------------------------------------------------

// The folder: the seat draws, then grades and appends the result and its details, synced.
void folderFinish(benchmark::State& state) {
    FolderStudent student(HashCost::interactive());
    const LoginOutcome in = student.lab.logIn(student.login, student.password, {});
    if (!in.openMenu) return state.SkipWithError("folder login failed");
    int round = 0;
    for (auto _ : state) {
        const StartedAttempt attempt = student.lab.startAttempt(in.student);
        const FinishOutcome finish = student.lab.finishAttempt(attempt, false, sheetFor(round++), in.student);
        if (!finish.graded) state.SkipWithError(finish.notice.text.c_str());
    }
}
BENCHMARK(folderFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

// The service: one call that grades and records an attempt started before (the start is not
// timed here; serviceStartAndFinish has both).
void serviceFinish(benchmark::State& state) {
    const BenchService* service = serviceFor(state);
    if (!service) return;
    ServiceStudent student(*service);
    if (!student.registered) return state.SkipWithError("service login failed");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const StartedAttempt attempt = student.seat.startAttempt(student.login);
        state.ResumeTiming();
        const FinishOutcome finish = student.seat.finishAttempt(attempt, false, sheetFor(round++), student.login);
        if (!finish.graded) state.SkipWithError(finish.notice.text.c_str());
    }
}
BENCHMARK(serviceFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

// A test as it costs the service: the call that draws and remembers the variant, then the finish.
void serviceStartAndFinish(benchmark::State& state) {
    const BenchService* service = serviceFor(state);
    if (!service) return;
    ServiceStudent student(*service);
    if (!student.registered) return state.SkipWithError("service login failed");
    int round = 0;
    for (auto _ : state) {
        const StartedAttempt attempt = student.seat.startAttempt(student.login);
        const FinishOutcome finish = student.seat.finishAttempt(attempt, false, sheetFor(round++), student.login);
        if (!finish.graded) state.SkipWithError(finish.notice.text.c_str());
    }
}
BENCHMARK(serviceStartAndFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- A login -----------------------------------------------------------------------------

// The folder at the program's Argon2id cost (interactive:1) and at libsodium's minimum
// (interactive:0), which leaves the lookup and fam.erm's write.
void folderLogin(benchmark::State& state) {
    FolderStudent student(state.range(0) ? HashCost::interactive() : HashCost::minimal());
    for (auto _ : state) {
        const LoginOutcome in = student.lab.logIn(student.login, student.password, {});
        if (!in.openMenu) state.SkipWithError("folder login failed");
    }
}
// Logins and hashes take long enough that the default half second gives only a few of them.
constexpr double hashMinTime = 2.0;

BENCHMARK(folderLogin)
    ->ArgName("interactive")
    ->Arg(1)
    ->Arg(0)
    ->MinTime(hashMinTime)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The service at its own Argon2id cost, its session's insert included.
void serviceLogin(benchmark::State& state) {
    const BenchService* service = serviceFor(state);
    if (!service) return;
    ServiceStudent student(*service);
    if (!student.registered) return state.SkipWithError("service login failed");
    for (auto _ : state) {
        if (!student.seat.logIn(student.login, "pw", {}).openMenu) state.SkipWithError("service login failed");
    }
}
BENCHMARK(serviceLogin)->MinTime(hashMinTime)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- What the hashes alone cost ----------------------------------------------------------

// A check of an Argon2id entry at the program's cost, on this machine.
void argon2idCheck(benchmark::State& state) {
    const std::string entry = hashPassword("pw-bench", HashCost::interactive());
    for (auto _ : state) benchmark::DoNotOptimize(passwordMatches(entry, "pw-bench"));
}
BENCHMARK(argon2idCheck)->MinTime(hashMinTime)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under every call: one answer over the seat's kept TLS connection.
void serviceRoundTrip(benchmark::State& state) {
    const BenchService* service = serviceFor(state);
    if (!service) return;
    const std::unique_ptr<ServiceClient> client = clientOf(*service);
    state.SetLabel("version " + client->health().programVersion);
    for (auto _ : state) benchmark::DoNotOptimize(client->get(protocol::healthPath));
}
BENCHMARK(serviceRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A copy's first call: TCP, the TLS handshake with the certificate checked, the answer.
void serviceConnect(benchmark::State& state) {
    const BenchService* service = serviceFor(state);
    if (!service) return;
    for (auto _ : state) benchmark::DoNotOptimize(clientOf(*service)->get(protocol::healthPath));
}
BENCHMARK(serviceConnect)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- 30 copies at once -------------------------------------------------------------------

constexpr int copyCount = 30;

void reportCopies(benchmark::State& state, const CopiesOutcome& outcome) {
    if (!outcome.error.empty()) return state.SkipWithError(outcome.error.c_str());
    long operations = 0;
    long overOneSecond = 0;
    for (const std::string& operation : seatOperations) {
        auto found = outcome.milliseconds.find(operation);
        if (found == outcome.milliseconds.end() || found->second.empty()) continue;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const auto at = [&](double share) {
            return times[static_cast<std::size_t>(std::ceil(share * static_cast<double>(times.size()))) - 1];
        };
        state.counters[operation + "_p50_ms"] = at(0.5);
        state.counters[operation + "_p99_ms"] = at(0.99);
        state.counters[operation + "_worst_ms"] = times.back();
        operations += static_cast<long>(times.size());
        overOneSecond += std::count_if(times.begin(), times.end(), [](double ms) { return ms >= 1000; });
    }
    state.counters["operations"] = static_cast<double>(operations);
    state.counters["over_1s"] = static_cast<double>(overOneSecond);
    state.counters["failed_copies"] = outcome.failedCopies;
}

fs::path workFolder() {
    return fs::temp_directory_path() / ("trigtest-bench-copies-" + std::to_string(std::random_device{}()));
}

// Every copy its own process, connection and account, all on one service; `rounds` each.
void serviceCopies(benchmark::State& state) {
    const BenchService* service = serviceFor(state);
    if (!service) return;
    const fs::path work = workFolder();
    std::vector<std::vector<std::string>> copies;
    const std::string prefix = uniqueLogin("copy") + "x";
    for (int i = 0; i < copyCount; ++i)
        copies.push_back({"service", service->url, service->ca, prefix + std::to_string(i),
                          std::to_string(state.range(0))});
    CopiesOutcome outcome;
    for (auto _ : state) outcome = runCopies(ownProgram, copies, work);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    reportCopies(state, outcome);
}
BENCHMARK(serviceCopies)->ArgName("rounds")->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same on one store folder, every copy with its own seat folder, Argon2id at the program's
// cost (interactive:1), or at the lowest (interactive:0), which leaves the store's lock and files.
void folderCopies(benchmark::State& state) {
    BenchFolder folder;
    const fs::path work = workFolder();
    std::vector<std::vector<std::string>> copies;
    const std::string prefix = uniqueLogin("copy") + "x";
    for (int i = 0; i < copyCount; ++i) {
        const std::string seat = "seat" + std::to_string(i);
        copies.push_back({"folder", folder.path().string(), folder.seat(seat).string(),
                          prefix + std::to_string(i), state.range(1) ? "interactive" : "minimal",
                          std::to_string(state.range(0))});
    }
    CopiesOutcome outcome;
    for (auto _ : state) outcome = runCopies(ownProgram, copies, work);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    reportCopies(state, outcome);
}
BENCHMARK(folderCopies)
    ->ArgNames({"rounds", "interactive"})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// --- The summary -------------------------------------------------------------------------

// The console's report (plain, counters beside each run), then the ratios the goals are stated in.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // By function and arguments: "folderLogin/interactive:1".
            const std::string& args = run.run_name.args;
            const double ms =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            m_runs[run.run_name.function_name + (args.empty() ? "" : "/" + args)] = {ms, run.counters};
        }
    }

    void summarise() const {
        if (m_runs.empty()) return;
        std::printf("\nSummary (milliseconds, real time)\n");
        ratio("finish", "serviceFinish", "folderFinish");
        ratio("start and finish", "serviceStartAndFinish", "folderFinish");
        ratio("login, the service's Argon2id against the folder's", "serviceLogin", "folderLogin/interactive:1");
        copies({{"serviceCopies/rounds:20", "service"},
                {"folderCopies/rounds:20/interactive:1", "folder"},
                {"folderCopies/rounds:20/interactive:0", "folder, lowest Argon2id cost"}});
    }

private:
    struct Figures {
        double ms;
        benchmark::UserCounters counters;
    };

    const Figures* find(const std::string& name) const {
        const auto found = m_runs.find(name);
        return found == m_runs.end() ? nullptr : &found->second;
    }

    // `goal`: whether the bound (at most 3 times the folder's) applies to this line.
    void ratio(const char* what, const std::string& service, const std::string& folder,
               bool goal = true) const {
        const Figures* s = find(service);
        const Figures* f = find(folder);
        if (!s || !f) {
            std::printf("  %s: not measured\n", what);
            return;
        }
        std::printf(
            "  %s: service %.3f, folder %.3f, service/folder %.2f%s\n", what, s->ms, f->ms, s->ms / f->ms,
            goal ? (s->ms <= 3 * f->ms ? " (goal at most 3: met)" : " (goal at most 3: MISSED)") : "");
    }

    void copies(const std::vector<std::pair<std::string, std::string>>& measured) const {
        std::printf("  %d copies at once, p99 / worst per operation (goal: every one under 1000):\n",
                    copyCount);
        for (const auto& [name, label] : measured) {
            const Figures* figures = find(name);
            if (!figures) {
                std::printf("    %s: not measured\n", label.c_str());
                continue;
            }
            std::printf("    %s:", label.c_str());
            for (const std::string& operation : seatOperations) {
                const auto p99 = figures->counters.find(operation + "_p99_ms");
                const auto worst = figures->counters.find(operation + "_worst_ms");
                if (p99 == figures->counters.end() || worst == figures->counters.end()) continue;
                std::printf(" %s %.1f / %.1f;", operation.c_str(), p99->second.value, worst->second.value);
            }
            const auto over = figures->counters.find("over_1s");
            const auto failed = figures->counters.find("failed_copies");
            std::printf(" over 1 s: %.0f, failed copies: %.0f\n",
                        over == figures->counters.end() ? -1.0 : over->second.value,
                        failed == figures->counters.end() ? -1.0 : failed->second.value);
        }
    }

    std::map<std::string, Figures> m_runs;
};

}  // namespace
}  // namespace trigtest::bench

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc > 1 && std::string(argv[1]) == "--seat")
        return trigtest::bench::runSeatCopy(std::vector<std::string>(argv + 2, argv + argc));
    std::error_code ignored;
    trigtest::bench::ownProgram = fs::absolute(argv[0], ignored);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    trigtest::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summarise();
    benchmark::Shutdown();
    return 0;
}
