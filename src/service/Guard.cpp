/*
 * Keeps one record per address: open connections, two hourly budgets and the row of wrong
 * passwords. The public calls lock the mutex, and all but closeConnection() reach the record
 * through entry(), which creates it, marks it as seen and now and then prunes old ones. Each
 * openConnection() that returned true needs one closeConnection(). passwordWait() only reports the
 * wait: the caller must keep to it and report how each password turned out.
 */
#include "service/Guard.h"

#include <algorithm>
#include <cmath>

namespace trigtest::service {
namespace {

constexpr int firstWaitSeconds = 15;
// Entries past this many are pruned of those idle for an hour and holding nothing.
constexpr std::size_t keptEntries = 20000;

}  // namespace

Guard::Guard(const ServiceConfig& config, Clock clock) : m_config(config), m_clock(std::move(clock)) {}

// With slowAfter 5, first 15 and most 900, 4 failures wait 0, 5 wait 15, 7 wait 60, and 12 would
// wait 1920 but are held to 900.
int Guard::waitAfter(int failures, int slowAfter, int first, int most) {
    if (failures < slowAfter) return 0;
    // The bound keeps the shift within long long however many failures there are.
    const int doublings = std::min(failures - slowAfter, 20);
    const long long wait = static_cast<long long>(first) << doublings;
    return static_cast<int>(std::min<long long>(wait, most));
}

// Call with the mutex held. Pruning comes before the lookup, so it cannot erase the record being
// returned.
Guard::Entry& Guard::entry(const std::string& address) {
    if (++m_calls % 1024 == 0 || m_entries.size() > keptEntries) forgetIdle();
    Entry& found = m_entries[address];
    found.seen = m_clock();
    return found;
}

void Guard::forgetIdle() {
    const auto now = m_clock();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& e = it->second;
        // A record with open connections stays, or their count would be lost before they close.
        const bool idle = now - e.seen > std::chrono::hours(1) && e.connections == 0;
        // Keeps a slowed address until the longest wait has passed, so that staying idle does not
        // clear its failures early.
        const bool waiting = e.failures >= m_config.addressSlowAfter &&
                             now - e.lastFailure < std::chrono::seconds(m_config.addressMaxWaitSeconds);
        it = idle && !waiting ? m_entries.erase(it) : std::next(it);
    }
}

bool Guard::openConnection(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    Entry& e = entry(address);
    if (e.connections >= m_config.connectionsPerAddress) return false;
    ++e.connections;
    return true;
}

void Guard::closeConnection(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    // Looked up without entry(), so a close neither creates a record nor marks one as seen.
    const auto found = m_entries.find(address);
    if (found != m_entries.end() && found->second.connections > 0) --found->second.connections;
}

bool Guard::take(Budget budget, const std::string& address) {
    const std::lock_guard lock(m_mutex);
    Entry& e = entry(address);
    Bucket& bucket = budget == Budget::Registration ? e.registrations : e.attempts;
    const double perHour =
        budget == Budget::Registration ? m_config.registrationsPerHour : m_config.attemptsPerHour;
    const auto now = m_clock();
    // Refilled evenly over the hour, never above the hour's whole budget.
    if (bucket.tokens < 0) {
        bucket.tokens = perHour;
    } else {
        const double hours = std::chrono::duration<double>(now - bucket.at).count() / 3600.0;
        // At 30 an hour, 0.5 left and 6 minutes passed give 0.5 + 0.1 * 30 = 3.5.
        bucket.tokens = std::min(perHour, bucket.tokens + hours * perHour);
    }
    // Moved on a refusal too: the time up to now is already in the tokens and must not count
    // twice.
    bucket.at = now;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

int Guard::passwordWait(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    Entry& e = entry(address);
    const int wait = waitAfter(e.failures, m_config.addressSlowAfter, firstWaitSeconds, m_config.addressMaxWaitSeconds);
    if (wait == 0) return 0;
    // Whole seconds are cut down, so 14.9 seconds into a wait of 15 still leaves 1.
    const auto passed = std::chrono::duration_cast<std::chrono::seconds>(m_clock() - e.lastFailure).count();
    return static_cast<int>(std::max<long long>(0, wait - passed));
}

void Guard::passwordFailed(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    Entry& e = entry(address);
    e.failures = std::min(e.failures + 1, 1000);
    e.lastFailure = m_clock();
}

void Guard::passwordMatched(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    entry(address).failures = 0;
}

}  // namespace trigtest::service
