#include "support/testSystem.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdlib>

namespace trigtest::test {

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
    return result;
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();
    return result;
}

}  // namespace

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable; the C runtime passes the change on to the system's copy.
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
}

std::vector<std::string> utf8Arguments(int, char**) {
    int count = 0;
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int k = 1; k < count; ++k) result.push_back(utf8(wideArgs[k]));
    LocalFree(wideArgs);
    return result;
}

bool makeFileLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    constexpr DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return CreateSymbolicLinkW(link.c_str(), target.c_str(), unprivileged) != 0;
}

bool ignoresFilePermissions() { return false; }

}  // namespace trigtest::test
