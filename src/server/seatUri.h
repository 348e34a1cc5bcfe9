#pragma once

#include <optional>
#include <string>

namespace trigtest {

// Why this connection cannot serve a seat of a lab (Russian), or nullopt when it can. Its
// passwords go only over TLS to a server whose certificate is checked, so a mode that allows
// anything less is refused. `fromSettingsFile`: read from a settings file other users of the
// PC may read, where only the student role's password, which guards nothing, may stand.
std::optional<std::string> seatUriProblem(const std::string& uri, bool fromSettingsFile);

}  // namespace trigtest
