#pragma once

#include <string>

namespace trigtest::platform {

// The local wall-clock time of this computer and its offset from UTC at that moment.
struct LocalClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int utcOffsetMinutes = 0;
};
LocalClock localClockNow();
// The same for a given moment, in seconds since 1970-01-01 00:00 UTC: the local time this
// computer shows for it, and its offset from UTC then (daylight saving included).
LocalClock localClockAt(long long utcSeconds);

// This computer's name as UTF-8; empty when the system gives none.
std::string computerName();

}  // namespace trigtest::platform
