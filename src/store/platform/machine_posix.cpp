#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <ctime>

#include "store/platform/machine.h"

namespace trigtest::platform {

LocalClock localClockNow() { return localClockAt(static_cast<long long>(std::time(nullptr))); }

LocalClock localClockAt(long long utcSeconds) {
    const auto moment = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    localtime_r(&moment, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            // A leap second is written as the last ordinary one.
            local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(local.tm_gmtoff / 60)};
}

std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace trigtest::platform
