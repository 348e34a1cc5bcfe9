/*
 * Answers the tests' requests through the Windows API, where names are UTF-16: wide and utf8
 * convert to and from the tests' UTF-8 strings. What has no counterpart here is answered with
 * false, -1 or nothing done, except that fileMode throws. Folder links are junctions, whose
 * reparse data makeJunction lays out byte by byte.
 */
#include "support/testSystem.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <winioctl.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace trigtest::test {

namespace {

std::wstring wide(const std::string& utf8) {
    // A length of 0 makes MultiByteToWideChar fail, so empty text is answered before the call.
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
    return result;
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // With -1 as length the size counts the terminating zero: "ab" gives 3, and pop_back leaves 2.
    // Size 1 is empty text, 0 a failed call.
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

bool useTimeZone(const std::optional<std::string>&) { return false; }

std::vector<std::string> utf8Arguments(int, char**) {
    int count = 0;
    // argv is in the ANSI code page and may have lost letters; the wide command line still has
    // them. The array and its strings are one block, so one LocalFree frees them.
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

// Makes an empty folder, then turns it into a junction. If a later step fails the folder is
// removed, so that no plain folder is left in the link's place.
bool makeJunction(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        RemoveDirectoryW(link.c_str());
        return false;
    }
    // A mount point's reparse data: the target in the kernel's form, then an empty print name.
    const std::wstring substitute = L"\\??\\" + std::filesystem::absolute(target).wstring();
    const auto nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // Header, four 16-bit name fields, the name and two wide zeros. For C:\a the substitute is 8
    // characters, 16 bytes: the buffer takes 36, its data length is 28 and the print name starts
    // at 18, counted from byte 16.
    std::vector<unsigned char> buffer(8 + 8 + nameBytes + 2 * sizeof(wchar_t), 0);
    const auto put16 = [&](std::size_t at, WORD value) {
        std::memcpy(buffer.data() + at, &value, sizeof value);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, sizeof tag);
    put16(4, static_cast<WORD>(buffer.size() - 8));  // the data after the header
    put16(8, 0);                                     // substitute name: offset, length
    put16(10, nameBytes);
    put16(12, static_cast<WORD>(nameBytes + sizeof(wchar_t)));  // print name: offset, length
    put16(14, 0);
    std::memcpy(buffer.data() + 16, substitute.data(), nameBytes);
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    CloseHandle(folder);
    // The handle shares nothing, so the folder can be removed only after CloseHandle.
    if (!made) RemoveDirectoryW(link.c_str());
    return made;
}

bool makeFolderLink(const std::filesystem::path& to, const std::filesystem::path& link) {
    // A junction needs no symbolic link privilege.
    return makeJunction(to, link);
}

bool renamesInAMovedFolder() {
    // Wine's ntdll exports this function and that of Windows does not, so under Wine the answer is
    // false.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}

bool makeFifo(const std::filesystem::path&, unsigned) { return false; }

bool makeSocket(const std::filesystem::path&) { return false; }

bool hasSpecialFiles() { return false; }

int descriptorOf(const std::filesystem::path&) { return -1; }

int openForReading(const std::filesystem::path&) { return -1; }

void closeDescriptor(int) {}

int processId() { return static_cast<int>(GetCurrentProcessId()); }

bool filesHaveModes() { return false; }

unsigned fileMode(const std::filesystem::path& path) {
    throw std::logic_error("Windows files have access lists, not POSIX modes: " + path.string());
}

// A file or folder keeps its access list: nothing to set.
void setFileMode(const std::filesystem::path&, unsigned) {}

Umask::Umask(unsigned) : m_saved(0) {}

Umask::~Umask() = default;

bool onWindows() { return true; }

// /tmp/a becomes C:/tmp/a; a relative path is left alone.
std::string absolutePath(const std::string& posix) { return posix.starts_with('/') ? "C:" + posix : posix; }

const char* consoleLineEnd() { return "\r\n"; }

void dieAtOnce() {
    // As the task manager ends a program. 137 tells it from a normal end, as a shell tells SIGKILL.
    TerminateProcess(GetCurrentProcess(), 137);
    // Reached only if TerminateProcess fails; the code stays the one diedAtOnce looks for.
    ExitProcess(137);
}

// Windows has no signals: the exit code alone tells.
bool diedAtOnce(bool, int exitCode) { return exitCode == 137; }

bool ignoresFilePermissions() {
    // Wine run by root keeps a read-only file writable: ask the system itself, once.
    static const bool ignores = [] {
        // The process id keeps test programs running side by side off each other's probe.
        const std::filesystem::path probe = std::filesystem::temp_directory_path() /
                                            ("trigtest-readonly-" + std::to_string(GetCurrentProcessId()));
        const HANDLE made = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (made == INVALID_HANDLE_VALUE) return false;
        CloseHandle(made);
        SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
        const HANDLE opened =
            CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        // DeleteFileW refuses a read-only file, so the attribute goes first.
        SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(probe.c_str());
        // An open for writing that succeeded despite the attribute means permissions are ignored
        // here.
        return opened != INVALID_HANDLE_VALUE;
    }();
    return ignores;
}

std::string runAsOrdinaryUser(const std::function<std::string()>& work) { return work(); }

}  // namespace trigtest::test
