#pragma once

#include <optional>
#include <string>

namespace trigtest {

// Why this connection cannot serve a seat of a lab (Russian), or nullopt when it can. Its
// passwords go only over TLS to a server whose certificate is checked, so a mode that allows
// anything less is refused. `fromSettingsFile`: read from a settings file other users of the
// PC may read, where only the student role's password, which guards nothing, may stand.
std::optional<std::string> seatUriProblem(const std::string& uri, bool fromSettingsFile);

// The connection the teacher's side uses where the lab's connection is named (a PC pointed at
// the server by its settings): the same server as the teacher's role, without the student
// role's password, so that the teacher's own is asked for. Any other connection is kept as
// given; one libpq cannot read is too, for the connection to say why.
std::string teacherConnection(const std::string& uri);

}  // namespace trigtest
