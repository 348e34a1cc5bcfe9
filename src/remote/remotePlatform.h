#pragma once

#include <optional>
#include <string>
#include <vector>

struct ssl_ctx_st;

// What the client needs of the system, one file per system.
namespace trigtest::remote {

// The system resolver's answer for a host name, waited for `seconds` at most: a resolver that
// hangs (its DNS server gone) would hold the call for as long as it likes, so the lookup runs on
// a thread of its own that is left to finish alone.
struct HostLookup {
    enum class Status { Found, Unknown, TimedOut } status = Status::Unknown;
    std::string address;  // numeric: an IPv4 address when there is one, else the first IPv6 one
};
HostLookup lookUpHost(const std::string& host, int seconds);

// The system resolver's numeric addresses for a host name, in its order; empty when it knows none.
struct NumericAddress {
    bool ipv4 = false;
    std::string text;
};
std::vector<NumericAddress> systemAddresses(const std::string& host);

// Writing to a connection the service has closed must fail as an error, never end the program
// (POSIX sends SIGPIPE for it); done once for the whole program. Nothing to do on Windows.
void ignoreBrokenPipes();

// An environment variable as UTF-8 (Windows keeps the environment wide); nullopt when unset.
std::optional<std::string> environmentText(const char* name);

// Makes the TLS context trust the system's root certificates (when no CA file is named): the
// distribution's bundle, or Windows' own store. False when none could be loaded.
bool trustSystemRoots(ssl_ctx_st* context);

}  // namespace trigtest::remote
