// The school service as a lab meets it: seats finishing tests at once, logins at the real hash
// cost, and the teacher's tables of a year's results. Run through bench/service/run.sh, which
// starts the service's database.
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>

#include "protocol/protocol.h"
#include "service/serviceHarness.h"

namespace trigtest::service::test {
namespace {

namespace p = trigtest::protocol;

// Keeps one service for the benchmarks that call this, built on first use and rebuilt when the
// cost asked for changes kind. The mutex lets one thread of a run build it while the others wait
// and then share it. A rebuild destroys the old service, so a reference must not be kept across a
// call that asks for the other kind.
Harness& harness(HashCost cost = HashCost::minimal()) {
    static std::mutex mutex;
    static std::unique_ptr<Harness> made;
    static bool interactive = false;
    const std::lock_guard lock(mutex);
    // Only the memory limit tells the kinds apart: a cost without the interactive limit counts as
    // minimal.
    const bool wantInteractive = cost.memLimit == HashCost::interactive().memLimit;
    if (!made || interactive != wantInteractive) {
        // The old service is gone before the new one is built, so the two never stand side by
        // side.
        made.reset();
        made = std::make_unique<Harness>(
            [](ServiceConfig& c) {
                c.workers = 48;
                c.databaseConnections = 16;
            },
            true, cost);
        interactive = wantInteractive;
    }
    return *made;
}

// Registers a student under a fresh login, then logs in for the token, so each calling thread gets
// an account of its own. An answer that can't be decoded gives the token of a default LogInAnswer.
std::string seatSession(Harness& h, const std::string& password = "pw") {
    const std::string login = TestService::unique("bench");
    h.post(p::registerPath, p::encode(p::Registration{"Петрова", "Анна", login, password}));
    const auto answer = h.post(p::logInPath, p::encode(p::LogIn{login, password, "pc"}));
    return p::decode<p::LogInAnswer>(answer->body).value_or(p::LogInAnswer{}).token;
}

httplib::Headers headersFor(const std::string& token) {
    return {{"Trigtest-Protocol", "1"}, {"Authorization", "Bearer " + token}};
}

// A start and a finish per iteration, each thread a seat on a connection of its own.
void BM_ServiceStartAndFinish(benchmark::State& state) {
    Harness& h = harness();
    const std::string token = seatSession(h);
    auto client = h.client();
    client->set_keep_alive(true);
    const httplib::Headers headers = headersFor(token);
    for (auto _ : state) {
        const auto started = client->Post(p::startPath, headers, "{}", "application/json");
        const auto attempt = p::decode<p::StartAnswer>(started->body);
        // The finish needs the attempt number the start just gave. Its 21 marks are seven groups
        // of three, the first box ticked in each.
        const auto finished = client->Post(p::finishPath, headers,
                                           p::encode(p::Finish{attempt->attempt, "100100100100100100100"}),
                                           "application/json");
        if (!finished || finished->status != 200) state.SkipWithError("a finish failed");
    }
    state.SetItemsProcessed(state.iterations());
}
// Runs with 1, 2, 4, 8, 16 and 32 threads. Real time counts the waits for the service, which a
// seat's own CPU time leaves out.
BENCHMARK(BM_ServiceStartAndFinish)->ThreadRange(1, 32)->UseRealTime()->Unit(benchmark::kMillisecond);

// A start alone on a service of each kind: state.range(0) 0 draws one of the fixed five, 1
// generates a variant and sends its texts. The attempts are left unfinished.
void BM_ServiceStart(benchmark::State& state) {
    const bool generated = state.range(0) != 0;
    static std::mutex mutex;
    // Both kinds stay up once built, because harness() can't tell them apart. Nothing resets them,
    // so h stays valid after the lock is released.
    static std::unique_ptr<Harness> made[2];
    Harness* h = nullptr;
    {
        const std::lock_guard lock(mutex);
        std::unique_ptr<Harness>& kind = made[generated ? 1 : 0];
        if (!kind) {
            kind = std::make_unique<Harness>([generated](ServiceConfig& c) {
                c.workers = 48;
                c.databaseConnections = 16;
                c.generatedVariants = generated;
            });
        }
        h = kind.get();
    }
    const std::string token = seatSession(*h);
    auto client = h->client();
    client->set_keep_alive(true);
    const httplib::Headers headers = headersFor(token);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto started = client->Post(p::startPath, headers, "{}", "application/json");
        if (!started || started->status != 200) state.SkipWithError("a start failed");
        bytes = started->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["answer_bytes"] = static_cast<double>(bytes);
    state.SetLabel(generated ? "generated" : "fixed");
}
BENCHMARK(BM_ServiceStart)
    ->Arg(0)
    ->Arg(1)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Logins at the program's own Argon2id cost: the hashes at once are bounded by the settings.
void BM_ServiceLogIn(benchmark::State& state) {
    Harness& h = harness(HashCost::interactive());
    static std::string login;
    // Only thread 0 registers, and only in the first run, as the static login outlives it. The
    // other threads read the login inside the loop, which the library starts once every thread has
    // reached it, so they find it filled in.
    if (state.thread_index() == 0 && login.empty()) {
        login = TestService::unique("benchlogin");
        h.post(p::registerPath, p::encode(p::Registration{"Петрова", "Анна", login, "pw"}));
    }
    auto client = h.client();
    client->set_keep_alive(true);
    const httplib::Headers headers{{"Trigtest-Protocol", "1"}};
    for (auto _ : state) {
        const auto answer = client->Post(p::logInPath, headers, p::encode(p::LogIn{login, "pw", "pc"}), "application/json");
        if (!answer || answer->body.find("\"ok\"") == std::string::npos) state.SkipWithError("a login failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceLogIn)->Threads(1)->Threads(4)->Threads(30)->UseRealTime()->Unit(benchmark::kMillisecond);

// The teacher's tables with state.range(0) results on the service.
void BM_ServiceResults(benchmark::State& state) {
    Harness& h = harness();
    PgConnection database = fixtureDatabase();
    const long long wanted = state.range(0);
    const long long have = std::stoll(database.query("SELECT count(*) FROM trigtest.attempts WHERE grade IS NOT NULL").text(0, 0));
    // Only tops the table up: with 400 graded rows and 1000 wanted, 600 are added. Rows left by
    // other benchmarks count too, and a table already larger stays as it is.
    if (have < wanted) {
        const std::string login = TestService::unique("year");
        h.post(p::registerPath, p::encode(p::Registration{"Петрова", "Анна", login, "pw"}));
        // One statement makes all the rows for the new account. Row n = 31, for example, gets host
        // pc-1, variant 2 and a finish 31 minutes ago.
        database.query(
            "INSERT INTO trigtest.attempts (account_id, host, variant, finished_at, boxes, score, errors, grade) "
            "SELECT a.id, 'pc-' || (n % 30), 1 + n % 5, now() - n * interval '1 minute', '100100100100100100100', "
            "5, '3,6,', '4' FROM trigtest.accounts a, pg_catalog.generate_series(1, $2::bigint) n WHERE a.login = $1",
            {login, std::to_string(wanted - have)});
    }
    const auto teacher = h.post(p::teacherLogInPath, p::encode(p::TeacherLogIn{TestService::teacherPassword()}));
    const std::string token = p::decode<p::LogInAnswer>(teacher->body)->token;
    auto client = h.client();
    // A read that waits longer than 120 seconds fails, and the loop then reports the tables as
    // failed.
    client->set_read_timeout(120, 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto answer = client->Post(p::resultsPath, headersFor(token), "{}", "application/json");
        if (!answer || answer->status != 200) state.SkipWithError("the tables failed");
        bytes = answer->body.size();
    }
    state.counters["answer_mb"] = static_cast<double>(bytes) / (1 << 20);
}
// The smaller size must come first: rows are never removed here, so after the 100000 run the 1000
// run would measure the large table. Three fixed iterations bound the time spent on slow answers.
BENCHMARK(BM_ServiceResults)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace trigtest::service::test

BENCHMARK_MAIN();
