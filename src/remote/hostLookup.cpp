#include <chrono>
#include <condition_variable>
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

HostLookup chosen(const std::vector<NumericAddress>& addresses) {
    HostLookup answer;
    // A service on a name with both kinds listens on IPv4 at least, as the test one does.
    for (const NumericAddress& address : addresses) {
        if (address.ipv4) {
            answer.address = address.text;
            break;
        }
    }
    if (answer.address.empty() && !addresses.empty()) answer.address = addresses.front().text;
    answer.status = answer.address.empty() ? HostLookup::Status::Unknown : HostLookup::Status::Found;
    return answer;
}

}  // namespace

HostLookup lookUpHost(const std::string& host, int seconds) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        HostLookup answer = chosen(systemAddresses(host));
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

}  // namespace trigtest::remote
