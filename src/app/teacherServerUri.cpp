#include "app/serverEntry.h"

namespace trigtest {

std::optional<std::string> teacherServerUri(const StartOptions& options) {
    if (!options.store) return std::nullopt;
    const QString& store = *options.store;
    if (!store.startsWith("postgresql://") && !store.startsWith("postgres://")) return std::nullopt;
    return store.toStdString();
}

}  // namespace trigtest
