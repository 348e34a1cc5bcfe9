#include <winsock2.h>
// after winsock2.h, which it needs
#include <ws2tcpip.h>
#include <windows.h>

#include <vector>

#include "remote/remotePlatform.h"

namespace trigtest::remote {

bool hostResolves(const std::string& host) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    WSACleanup();
    return status == 0;
}

std::optional<std::string> environmentText(const char* name) {
    const int nameLength = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::vector<wchar_t> wideName(static_cast<std::size_t>(nameLength));
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName.data(), nameLength);
    const DWORD length = GetEnvironmentVariableW(wideName.data(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::vector<wchar_t> wide(length);
    const DWORD written = GetEnvironmentVariableW(wideName.data(), wide.data(), length);
    if (written >= length) return std::nullopt;
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(written), nullptr, 0, nullptr, nullptr);
    std::string value(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(written), value.data(), size, nullptr, nullptr);
    SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
    return value;
}

// The TLS library reads Windows' own store when no bundle is named.
std::string systemCaBundle() { return {}; }

}  // namespace trigtest::remote
