#include "app/serverEntry.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/console.h"
#include "server/ServerResultsStore.h"
#include "server/serverCommands.h"

namespace trigtest {

std::optional<int> runServerCommandIfGiven(const QStringList& arguments) {
    std::vector<std::string> utf8;
    for (qsizetype i = 1; i < arguments.size(); ++i) utf8.push_back(arguments[i].toStdString());
    if (!isServerCommand(utf8)) return std::nullopt;
    useParentConsole();
    return runServerCommand(utf8, std::cout, std::cerr);
}

std::unique_ptr<ResultsStore> openTeacherServerStore(const std::string& uri, std::string&) {
    return std::make_unique<ServerResultsStore>(uri);
}

}  // namespace trigtest
