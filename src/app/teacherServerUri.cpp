#include "app/serverEntry.h"
#include "app/storeChoice.h"

namespace trigtest {

std::optional<std::string> teacherServerUri(const StartOptions& options) {
    // Wherever the lab's PCs are pointed at the server, the teacher's side goes there too.
    const std::optional<ServerChoice> server = chosenServer(options);
    if (!server) return std::nullopt;
    return server->uri;
}

}  // namespace trigtest
