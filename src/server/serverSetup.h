#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trigtest {

struct SetupOptions {
    // The teacher role's new password; nullopt leaves it as it is (none on a new server, to be
    // set by the administrator).
    std::optional<std::string> teacherPassword;
};

struct SetupResult {
    std::string labUri;
    // Russian warnings for the administrator: server settings that would put the lab's call
    // values, passwords among them, into the server's log.
    std::vector<std::string> warnings;
};

// Creates or upgrades, through the owner's connection, the schema, the functions, the answer
// key (from the program's own variant bank) and the two roles, in one transaction. Returns the
// connection URI for the lab's PCs: the student role with its password, sslmode=verify-full and
// the root certificate the owner's connection used. Throws ServerError.
SetupResult setUpServer(const std::string& ownerUri, const SetupOptions& options = {});

// Percent-encoding for one part of a connection URI.
std::string uriComponent(const std::string& text);

}  // namespace trigtest
