#include <netdb.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "remote/remotePlatform.h"

namespace trigtest::remote {

namespace {

// Shared by the caller and the lookup's thread, which may outlive the caller.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    HostLookup answer;
};

HostLookup resolved(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    HostLookup answer;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return answer;
    std::string six;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(at->ai_addr, static_cast<socklen_t>(at->ai_addrlen), text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) != 0)
            continue;
        // A service on a name with both kinds listens on IPv4 at least, as the test one does.
        if (at->ai_family == AF_INET) {
            answer.address = text;
            break;
        }
        if (six.empty()) six = text;
    }
    ::freeaddrinfo(found);
    if (answer.address.empty()) answer.address = six;
    answer.status = answer.address.empty() ? HostLookup::Status::Unknown : HostLookup::Status::Found;
    return answer;
}

}  // namespace

HostLookup lookUpHost(const std::string& host, int seconds) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        HostLookup answer = resolved(host);
        std::lock_guard lock(lookup->mutex);
        lookup->answer = std::move(answer);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, std::chrono::seconds(seconds), [&] { return lookup->finished; }))
        return {HostLookup::Status::TimedOut, {}};
    return lookup->answer;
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
    if (::stat(bundle, &status) == 0 && S_ISREG(status.st_mode))
        return SSL_CTX_load_verify_locations(context, bundle, nullptr) == 1;
    return SSL_CTX_set_default_verify_paths(context) == 1;
}

}  // namespace trigtest::remote
