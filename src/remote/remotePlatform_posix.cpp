#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

#include "remote/remotePlatform.h"

namespace trigtest::remote {

bool hostResolves(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    return status == 0;
}

std::optional<std::string> environmentText(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string systemCaBundle() {
    // Debian's and Ubuntu's bundle; elsewhere OpenSSL's own default places are used.
    constexpr const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
    struct stat status {};
    if (::stat(bundle, &status) == 0 && S_ISREG(status.st_mode)) return bundle;
    return {};
}

}  // namespace trigtest::remote
