#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <ctime>

#include "store/platform/machine.h"

namespace trigtest::platform {

LocalClock localClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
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
