#include "app/serverEntry.h"

#include <cstdio>

namespace trigtest {

// A build without libpq: the commands are known, and refused with a reason.
std::optional<int> runServerCommandIfGiven(const QStringList& arguments) {
    if (!arguments.contains("--setup-server") && !arguments.contains("--import-store")) return std::nullopt;
    std::fputs("Эта сборка программы не умеет работать с сервером школы.\n", stderr);
    return 1;
}

std::unique_ptr<ResultsStore> openTeacherServerStore(const std::string&, std::string& refusal) {
    refusal = "Эта сборка программы не умеет работать с сервером школы.";
    return nullptr;
}

}  // namespace trigtest
