#include "app/serverEntry.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/console.h"
#include "server/ServerLabStore.h"
#include "server/ServerResultsStore.h"
#include "server/seatUri.h"
#include "server/serverCommands.h"
#include "store/platform/machine.h"

namespace trigtest {

std::optional<int> runServerCommandIfGiven(const QStringList& arguments) {
    std::vector<std::string> utf8;
    for (qsizetype i = 1; i < arguments.size(); ++i) utf8.push_back(arguments[i].toStdString());
    if (!isServerCommand(utf8)) return std::nullopt;
    useParentConsole();
    return runServerCommand(utf8, std::cout, std::cerr);
}

ServerSeatOpening openServerSeat(const ServerChoice& choice) {
    ServerSeatOpening opening;
    if (const auto problem = seatUriProblem(choice.uri, choice.source == StoreSource::Settings)) {
        opening.refusal = serverChoiceNotice(choice, *problem);
        return opening;
    }
    // The seat is named in the server's records as in a folder's attempt log.
    opening.store = std::make_unique<ServerLabStore>(choice.uri, platform::computerName());
    return opening;
}

std::unique_ptr<ResultsStore> openTeacherServerStore(const std::string& uri, std::string&) {
    return std::make_unique<ServerResultsStore>(teacherConnection(uri));
}

}  // namespace trigtest
