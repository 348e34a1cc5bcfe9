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
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), unprivileged)) return false;
    // Wine reports success and makes nothing.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool ignoresFilePermissions() {
    // Wine run by root keeps a read-only file writable: ask the system itself, once.
    static const bool ignores = [] {
        const std::filesystem::path probe = std::filesystem::temp_directory_path() /
                                            ("trigtest-readonly-" + std::to_string(GetCurrentProcessId()));
        const HANDLE made = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (made == INVALID_HANDLE_VALUE) return false;
        CloseHandle(made);
        SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
        const HANDLE opened =
            CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(probe.c_str());
        return opened != INVALID_HANDLE_VALUE;
    }();
    return ignores;
}

}  // namespace trigtest::test
