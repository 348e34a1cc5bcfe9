#include <windows.h>

#include <string>

#include "store/platform/machine.h"

namespace trigtest::platform {

namespace {

long long minutesOf(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    return static_cast<long long>(ticks.QuadPart / 600000000ULL);
}

LocalClock localClockOf(const SYSTEMTIME& utc) {
    SYSTEMTIME local{};
    // The local time of that very moment, so the offset includes daylight saving as it was then.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    SYSTEMTIME utcMinute = utc;
    SYSTEMTIME localMinute = local;
    utcMinute.wSecond = localMinute.wSecond = 0;
    utcMinute.wMilliseconds = localMinute.wMilliseconds = 0;
    return {local.wYear,
            local.wMonth,
            local.wDay,
            local.wHour,
            local.wMinute,
            local.wSecond,
            static_cast<int>(minutesOf(localMinute) - minutesOf(utcMinute))};
}

}  // namespace

LocalClock localClockNow() {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return localClockOf(utc);
}

LocalClock localClockAt(long long utcSeconds) {
    // FILETIME counts 100 ns ticks from 1601-01-01 UTC.
    ULARGE_INTEGER ticks{};
    ticks.QuadPart = static_cast<ULONGLONG>(utcSeconds + 11644473600LL) * 10000000ULL;
    FILETIME file{};
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME utc{};
    FileTimeToSystemTime(&file, &utc);
    return localClockOf(utc);
}

std::string computerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) return {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace trigtest::platform
