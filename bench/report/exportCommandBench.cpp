// `trigtest --export-results` as a teacher's scheduled job runs it, the whole process, against a
// process that only starts and reads the same store's files: the command should cost at most a
// few times that, at 1,000 and at 100,000 results.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/teacherStore.h"

extern char** environ;

namespace trigtest::bench {
namespace {

TeacherStore& storeOf(long long results) {
    static std::map<long long, std::unique_ptr<TeacherStore>> stores;
    auto& store = stores[results];
    if (!store) store = std::make_unique<TeacherStore>(results);
    return *store;
}

bool run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_BareReadProcess(benchmark::State& state) {
    const std::string folder = storeOf(state.range(0)).directory().string();
    for (auto _ : state) {
        if (!run({TRIGTEST_BARE_READ, folder})) state.SkipWithError("the bare read failed");
    }
}

// TRIGTEST_BENCH_PROGRAM names another build of the program to compare with.
std::string program() {
    const char* other = std::getenv("TRIGTEST_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TRIGTEST_PROGRAM;
}

void BM_ExportResultsCommand(benchmark::State& state) {
    const std::string folder = storeOf(state.range(0)).directory().string();
    // A folder of its own, as a teacher's documents are: the save looks through the target's folder
    // for leftovers of an earlier save, and the system's temporary folder may hold anything.
    const std::filesystem::path folderOut =
        std::filesystem::temp_directory_path() / ("trigtest-bench-export-" + std::to_string(state.range(0)));
    std::filesystem::create_directories(folderOut);
    const std::filesystem::path target = folderOut / "results.csv";
    for (auto _ : state) {
        if (!run({program(), "--store", folder, "--export-results", target.string()}))
            state.SkipWithError("the export failed");
    }
    std::filesystem::remove_all(folderOut);
}

BENCHMARK(BM_BareReadProcess)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportResultsCommand)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trigtest::bench
