#pragma once

#include <optional>
#include <string>

// What the client needs of the system, one file per system.
namespace trigtest::remote {

// Whether the system's resolver finds an address for the host name (asked only after a
// connection failed, to tell an unknown name from a server that is down).
bool hostResolves(const std::string& host);

// An environment variable as UTF-8 (Windows keeps the environment wide); nullopt when unset.
std::optional<std::string> environmentText(const char* name);

// The bundle of the system's root certificates a client trusts when no CA file is named;
// empty where the TLS library finds the system's own (Windows' certificate store).
std::string systemCaBundle();

}  // namespace trigtest::remote
