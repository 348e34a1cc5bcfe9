// The school server store against the folder store on the same machine, in one run: a finish and
// a login over a local TLS connection (127.0.0.1, sslmode=verify-full, as a lab connects) beside
// the folder's, what the password hashes alone cost on each side, and 30 copies at once doing
// what students do. The ratios and the copies' worst times are summed up at the end.
//
// One command starts a throw-away server, runs this and removes the server again:
//   bench/server/run.sh BUILD_DIR [benchmark options]
// Without a server (no TRIGTEST_SERVER_DIR) only the folder's figures are measured.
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
#include "server/PgConnection.h"
#include "server/ServerError.h"
#include "server/ServerStore.h"
#include "store/RecordStore.h"

namespace trigtest::bench {
namespace {

namespace fs = std::filesystem;

fs::path ownProgram;

// The server for a benchmark, or why it is skipped.
const BenchServer* serverFor(benchmark::State& state) {
    try {
        if (const BenchServer* server = benchServer()) return server;
        state.SkipWithError("no server: TRIGTEST_SERVER_DIR is not set (see bench/server/run.sh)");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
    return nullptr;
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

// A new student's session on the server, for the calls that need one.
std::string newSession(ServerStore& store) {
    const std::string login = uniqueLogin("bench");
    store.registerStudent("Фамилия", "Имя", login, "pw");
    return store.logIn(login, "pw", "bench").token;
}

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

// The server: one call that grades and records an attempt started before (the start is not
// timed here; serverStartAndFinish has both).
void serverFinish(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    ServerStore store(server->labUri);
    const std::string token = newSession(store);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ServerAttempt attempt = store.startAttempt(token, "bench");
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.finishAttempt(token, attempt.id, sheetFor(round++)));
    }
}
BENCHMARK(serverFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

// A test as it costs the server: the call that draws and remembers the variant, then the finish.
void serverStartAndFinish(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    ServerStore store(server->labUri);
    const std::string token = newSession(store);
    int round = 0;
    for (auto _ : state) {
        const ServerAttempt attempt = store.startAttempt(token, "bench");
        benchmark::DoNotOptimize(store.finishAttempt(token, attempt.id, sheetFor(round++)));
    }
}
BENCHMARK(serverStartAndFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The server with its account hashed at Blowfish cost bf_cost: 10 is the set-up's, 4 the
// lowest (what is left is the call, the row lock and the session's insert).
void serverLogin(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    ServerStore store(server->labUri);
    const std::string login = uniqueLogin("bench");
    try {
        setBlowfishCost(static_cast<int>(state.range(0)));
        store.registerStudent("Фамилия", "Имя", login, "pw");
        setBlowfishCost(productionBlowfishCost);
    } catch (const ServerError& error) {
        return state.SkipWithError(error.what());
    }
    for (auto _ : state) {
        const ServerLogin in = store.logIn(login, "pw", "bench");
        if (in.status != ServerLogin::Status::LoggedIn) state.SkipWithError("server login failed");
        state.PauseTiming();
        store.logOut(in.token);
        state.ResumeTiming();
    }
}
BENCHMARK(serverLogin)
    ->ArgName("bf_cost")
    ->Arg(10)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->MinTime(hashMinTime)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- What the hashes alone cost ----------------------------------------------------------

// A check of an Argon2id entry at the program's cost, on this machine.
void argon2idCheck(benchmark::State& state) {
    const std::string entry = hashPassword("pw-bench", HashCost::interactive());
    for (auto _ : state) benchmark::DoNotOptimize(passwordMatches(entry, "pw-bench"));
}
BENCHMARK(argon2idCheck)->MinTime(hashMinTime)->Unit(benchmark::kMillisecond)->UseRealTime();

// pgcrypto's Blowfish crypt() at cost bf_cost on the server, as the login checks it: one call
// through the owner's connection, its round trip included.
void blowfishCheck(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    PgConnection owner(server->ownerUri);
    const std::string cost = std::to_string(state.range(0));
    const std::string hash =
        owner.query("SELECT trigtest_crypto.crypt('pw', trigtest_crypto.gen_salt('bf', $1::integer))", {cost})
            .text(0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(owner.query("SELECT trigtest_crypto.crypt('pw', $1) = $1", {hash}));
}
BENCHMARK(blowfishCheck)
    ->ArgName("bf_cost")
    ->Arg(10)
    ->Arg(8)
    ->Arg(12)
    ->MinTime(hashMinTime)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor under every call: one round trip over the lab's TLS connection.
void serverRoundTrip(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    PgConnection lab(server->labUri);
    const PgResult tls = lab.query("SELECT version FROM pg_stat_ssl WHERE pid = pg_backend_pid() AND ssl");
    if (tls.rows() != 1) return state.SkipWithError("the lab's connection is not over TLS");
    state.SetLabel(tls.text(0, 0) + ", fsync " + lab.query("SHOW fsync").text(0, 0));
    for (auto _ : state) benchmark::DoNotOptimize(lab.query("SELECT 1"));
}
BENCHMARK(serverRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A copy's start: TCP, the TLS handshake with the certificate checked, SCRAM.
void serverConnect(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    for (auto _ : state) ServerStore store(server->labUri);
}
BENCHMARK(serverConnect)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// Every copy its own process, connection and account, all on one server; `rounds` each, the
// accounts hashed at Blowfish cost bf_cost.
void serverCopies(benchmark::State& state) {
    const BenchServer* server = serverFor(state);
    if (!server) return;
    setBlowfishCost(static_cast<int>(state.range(1)));
    const fs::path work = workFolder();
    std::vector<std::vector<std::string>> copies;
    const std::string prefix = uniqueLogin("copy") + "x";
    for (int i = 0; i < copyCount; ++i)
        copies.push_back(
            {"server", server->labUri, prefix + std::to_string(i), std::to_string(state.range(0))});
    CopiesOutcome outcome;
    for (auto _ : state) outcome = runCopies(ownProgram, copies, work);
    setBlowfishCost(productionBlowfishCost);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    reportCopies(state, outcome);
}
BENCHMARK(serverCopies)
    ->ArgNames({"rounds", "bf_cost"})
    ->Args({20, 10})
    ->Args({20, 12})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
            // By function and arguments: "serverLogin/bf_cost:10".
            const std::string& args = run.run_name.args;
            const double ms =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            m_runs[run.run_name.function_name + (args.empty() ? "" : "/" + args)] = {ms, run.counters};
        }
    }

    void summarise() const {
        if (m_runs.empty()) return;
        std::printf("\nSummary (milliseconds, real time)\n");
        ratio("finish", "serverFinish", "folderFinish");
        ratio("start and finish", "serverStartAndFinish", "folderFinish");
        ratio("login, bf 10 against Argon2id interactive", "serverLogin/bf_cost:10",
              "folderLogin/interactive:1");
        ratio("login less its hash (bf 4, Argon2id minimum)", "serverLogin/bf_cost:4",
              "folderLogin/interactive:0", false);
        ratio("the hash alone, bf 10 against Argon2id interactive", "blowfishCheck/bf_cost:10",
              "argon2idCheck", false);
        copies({{"serverCopies/rounds:20/bf_cost:10", "server"},
                {"serverCopies/rounds:20/bf_cost:12", "server, bf 12"},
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
    void ratio(const char* what, const std::string& server, const std::string& folder,
               bool goal = true) const {
        const Figures* s = find(server);
        const Figures* f = find(folder);
        if (!s || !f) {
            std::printf("  %s: not measured\n", what);
            return;
        }
        std::printf(
            "  %s: server %.3f, folder %.3f, server/folder %.2f%s\n", what, s->ms, f->ms, s->ms / f->ms,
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
