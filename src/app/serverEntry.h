#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "app/startOptions.h"
#include "lab/ResultsStore.h"

namespace trigtest {

// The school server's console commands (--setup-server, --import-store), answered before the
// rest of the command line is looked at: their exit status, or nullopt for any other start.
std::optional<int> runServerCommandIfGiven(const QStringList& arguments);

// The school server a --store option names by its connection URI, for the teacher's side.
std::optional<std::string> teacherServerUri(const StartOptions& options);

// The teacher's side of the school server at the URI, not yet connected; nullptr and the
// Russian reason in a build without it.
std::unique_ptr<ResultsStore> openTeacherServerStore(const std::string& uri, std::string& refusal);

}  // namespace trigtest
