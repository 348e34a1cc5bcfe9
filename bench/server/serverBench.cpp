#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "server/ServerStore.h"

namespace trigtest {
namespace {

// The lab's connection of the server in TRIGTEST_SERVER_DIR (its lab.uri), over TLS.
std::optional<std::string> labUri() {
    const char* dir = std::getenv("TRIGTEST_SERVER_DIR");
    if (!dir) return std::nullopt;
    std::ifstream in(std::string(dir) + "/lab.uri");
    std::string uri;
    std::getline(in, uri);
    return uri;
}

std::string freshLogin() { return "bench" + std::to_string(std::random_device{}()); }

// One test as a seat runs it: the server draws a variant, then grades and records the sheet.
void serverFinish(benchmark::State& state) {
    const auto uri = labUri();
    if (!uri) {
        state.SkipWithError("TRIGTEST_SERVER_DIR names no test server");
        return;
    }
    ServerStore store(*uri);
    const std::string login = freshLogin();
    store.registerStudent("Ф", "И", login, "pw");
    const std::string token = store.logIn(login, "pw", "bench").token;
    AnswerSheet sheet;
    sheet.setTicked(3, true);
    for (auto _ : state) {
        const ServerAttempt attempt = store.startAttempt(token, "bench");
        benchmark::DoNotOptimize(store.finishAttempt(token, attempt.id, sheet));
    }
}
BENCHMARK(serverFinish)->Unit(benchmark::kMillisecond);

// A login, its password checked at the server's Blowfish cost.
void serverLogin(benchmark::State& state) {
    const auto uri = labUri();
    if (!uri) {
        state.SkipWithError("TRIGTEST_SERVER_DIR names no test server");
        return;
    }
    ServerStore store(*uri);
    const std::string login = freshLogin();
    store.registerStudent("Ф", "И", login, "pw");
    for (auto _ : state) benchmark::DoNotOptimize(store.logIn(login, "pw", "bench"));
}
BENCHMARK(serverLogin)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trigtest
