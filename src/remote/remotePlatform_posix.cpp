/*
 * Answers the client's questions to the system through POSIX calls and OpenSSL: numeric addresses
 * of a host, an environment variable, the trusted root certificates and the handling of SIGPIPE.
 */
#include <netdb.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <mutex>

#include "remote/remotePlatform.h"

namespace trigtest::remote {

std::vector<NumericAddress> systemAddresses(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type is asked for, because getaddrinfo otherwise lists the same address once for
    // each type it supports.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<NumericAddress> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return addresses;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(at->ai_addr, static_cast<socklen_t>(at->ai_addrlen), text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) != 0)
            continue;
        addresses.push_back({at->ai_family == AF_INET, text});
    }
    ::freeaddrinfo(found);
    return addresses;
}

void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

std::optional<std::string> environmentText(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool trustSystemRoots(SSL_CTX* context) {
    // Debian's and Ubuntu's bundle; elsewhere OpenSSL's own default places.
    constexpr const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
    struct stat status {};
    // A bundle that exists decides alone: when OpenSSL cannot load it the answer is false, and the
    // default places are not tried.
    if (::stat(bundle, &status) == 0 && S_ISREG(status.st_mode))
        return SSL_CTX_load_verify_locations(context, bundle, nullptr) == 1;
    return SSL_CTX_set_default_verify_paths(context) == 1;
}

}  // namespace trigtest::remote
