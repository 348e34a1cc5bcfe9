#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "service/serviceConfig.h"

namespace trigtest::service {

// What one client address may still do: connections at once, registrations and attempts
// started per hour, and how long it must wait after wrong passwords. Kept in memory, so that
// nothing a client does can roll a count back; bounded, so that many addresses cannot fill it.
class Guard {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    enum class Budget { Registration, Attempt };

    explicit Guard(const ServiceConfig& config, Clock clock = std::chrono::steady_clock::now);

    bool openConnection(const std::string& address);
    void closeConnection(const std::string& address);

    // Takes one of the hour's budget; false when none is left.
    bool take(Budget budget, const std::string& address);
    // Seconds until the address may try a password again; 0 when it may now.
    int passwordWait(const std::string& address);
    void passwordFailed(const std::string& address);
    void passwordMatched(const std::string& address);

    // The wait after `failures` wrong passwords in a row, `slowAfter` of them free, doubling
    // from `first` seconds up to `most`.
    static int waitAfter(int failures, int slowAfter, int first, int most);

private:
    struct Bucket {
        double tokens = -1;  // unset: full
        std::chrono::steady_clock::time_point at{};
    };
    struct Entry {
        int connections = 0;
        Bucket registrations, attempts;
        int failures = 0;
        std::chrono::steady_clock::time_point lastFailure{};
        std::chrono::steady_clock::time_point seen{};
    };
    Entry& entry(const std::string& address);
    void forgetIdle();

    ServiceConfig m_config;
    Clock m_clock;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
    unsigned m_calls = 0;
};

}  // namespace trigtest::service
