#pragma once

#include <QStringList>
#include <optional>

namespace trigtest {

// The school server's console commands (--setup-server, --import-store), answered before the
// rest of the command line is looked at: their exit status, or nullopt for any other start.
std::optional<int> runServerCommandIfGiven(const QStringList& arguments);

}  // namespace trigtest
