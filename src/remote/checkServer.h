#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace trigtest {

// The service's clock may differ from this PC's by this much before the check says so: the
// teacher's periods and the attempts' times are read on both.
inline constexpr long long allowedClockDifferenceSeconds = 120;

// What --check-server prints, one Russian line per step: whether the address is one, the name
// resolves and the service takes connections, TLS and its certificate are verified (by the CA
// file, or the system's root certificates), the protocol versions agree, the service's clock is
// within two minutes of this PC's, and which program version the service runs. Stops at the
// first step that fails. Returns the exit status: 0 only when every step passed.
int checkServer(const std::string& address, const std::optional<std::string>& caFile,
                const std::string& programVersion, std::ostream& out, int timeoutSeconds = 10);

}  // namespace trigtest
