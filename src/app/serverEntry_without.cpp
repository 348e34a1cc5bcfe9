#include "app/serverEntry.h"

#include <cstdio>

namespace trigtest {

namespace {
constexpr const char* withoutServer = "Эта сборка программы не умеет работать с сервером школы";
}  // namespace

// A build without libpq: the commands are known, and refused with a reason.
std::optional<int> runServerCommandIfGiven(const QStringList& arguments) {
    if (!arguments.contains("--setup-server") && !arguments.contains("--import-store")) return std::nullopt;
    std::fprintf(stderr, "%s.\n", withoutServer);
    return 1;
}

ServerSeatOpening openServerSeat(const ServerChoice& choice) {
    return {nullptr, serverChoiceNotice(choice, withoutServer)};
}

std::unique_ptr<ResultsStore> openTeacherServerStore(const std::string&, std::string& refusal) {
    refusal = std::string(withoutServer) + ".";
    return nullptr;
}

}  // namespace trigtest
