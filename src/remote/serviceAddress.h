#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trigtest {

// Where the school service listens: https://HOST:PORT.
struct ServiceAddress {
    std::string host;  // a name, an IPv4 address, or an IPv6 address (without its brackets)
    int port = 443;

    bool ipv6() const { return host.find(':') != std::string::npos; }
    // "https://host:port", an IPv6 host in brackets: how messages name the service.
    std::string text() const;
};

// Either the address or why it is no address of the service (Russian, to follow a colon).
struct ParsedServiceAddress {
    std::optional<ServiceAddress> address;
    std::string problem;
};

// "https://HOST[:PORT][/]": a host name, an IPv4 address or an [IPv6] one, a port of 1 to
// 65535 (443 when none is written), nothing else. A value that names no verified HTTPS
// connection (http://, a database connection string) is refused with what to write instead.
ParsedServiceAddress parseServiceAddress(std::string_view text);

// Whether the text is meant as the service's address: it starts with "https://".
bool namesService(std::string_view text);

// Whether the text names a server of any kind, usable or not (https://, http://, or the
// database connection strings this program once took), rather than a folder.
bool namesAnyServer(std::string_view text);

}  // namespace trigtest
