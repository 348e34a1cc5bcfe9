#include <windows.h>
// after windows.h, which they need
#include <fcntl.h>
#include <io.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/utf8Path.h"
#include "store/platform/fileSystem.h"

// ntdll's own, not in mingw's headers: whether a DOS path names a device (COM1, aux.txt).
extern "C" __declspec(dllimport) ULONG NTAPI RtlIsDosDeviceName_U(PCWSTR name);

namespace trigtest::platform {

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t valueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

FsCode codeOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return FsCode::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return FsCode::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return FsCode::Denied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FsCode::Exists;
        default:
            return FsCode::Other;
    }
}

// COM1, aux.txt, nul.csv name a device wherever they stand, and \\.\ starts the devices' own
// names (an absolute NUL becomes \\.\NUL).
bool namesDevice(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    return RtlIsDosDeviceName_U(text.c_str()) != 0 || text.starts_with(L"\\\\.\\") ||
           text.starts_with(L"//./");
}

FsError failure(DWORD error) { return {codeOf(error), reasonOf(static_cast<int>(error))}; }
FsError lastFailure() { return failure(GetLastError()); }

constexpr const char* notRegularReason = "это не обычный файл";
constexpr const char* linkReason = "это символьная ссылка";

// Other copies read and write the store files while this one has them open, and one replaces
// them by renaming a temporary over them, which needs FILE_SHARE_DELETE.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD accessRights(FileAccess access) {
    switch (access) {
        case FileAccess::Read:
            return GENERIC_READ;
        case FileAccess::ReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        case FileAccess::Append:
            break;
    }
    // Append without the right to write elsewhere: the system puts every write at the end in one
    // step, as O_APPEND does.
    return GENERIC_READ | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES;
}

// Something other than a regular file at the path: a folder, or a link or junction in its place.
FsError unusableAt(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {FsCode::Link, linkReason};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {FsCode::NotRegular, notRegularReason};
    return {};
}

// Opens the file itself, never what a link or junction in its place points to, and keeps the
// handle only for a regular file on a disk. Existing files are the usual case: open them first
// and create only when missing. A few rounds cover a file deleted in between.
HANDLE openRegular(const std::filesystem::path& path, DWORD rights, DWORD share, bool create, FsError& error,
                   DWORD extraFlags = 0) {
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | extraFlags;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int round = 0; round < 8 && handle == INVALID_HANDLE_VALUE; ++round) {
        handle = CreateFileW(path.c_str(), rights, share, nullptr, OPEN_EXISTING, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE) break;
        const DWORD cause = GetLastError();
        if (codeOf(cause) != FsCode::NotFound || !create) {
            // A folder cannot be opened as a file: say what is there rather than "no access".
            if (cause == ERROR_ACCESS_DENIED) {
                if (FsError unusable = unusableAt(path)) {
                    error = unusable;
                    return INVALID_HANDLE_VALUE;
                }
            }
            error = failure(cause);
            return INVALID_HANDLE_VALUE;
        }
        handle = CreateFileW(path.c_str(), rights, share, nullptr, CREATE_NEW, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            error = lastFailure();
            return INVALID_HANDLE_VALUE;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        error = failure(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        CloseHandle(handle);
        error = {FsCode::NotRegular, notRegularReason};
        return INVALID_HANDLE_VALUE;
    }
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        error = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    ? FsError{FsCode::Link, linkReason}
                    : FsError{FsCode::NotRegular, notRegularReason};
        return INVALID_HANDLE_VALUE;
    }
    error = {};
    return handle;
}

FsError writeAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return lastFailure();
        // No progress and no error would loop for ever.
        if (written == 0) return failure(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

FsError setSize(HANDLE handle, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) return {};
    return lastFailure();
}

// Opened for appending: may write at the end, not elsewhere. A read-only handle stays read-only.
bool appendsOnly(HANDLE handle) {
    PUBLIC_OBJECT_BASIC_INFORMATION info{};
    if (!NT_SUCCESS(NtQueryObject(handle, ObjectBasicInformation, &info, sizeof info, nullptr))) return false;
    return (info.GrantedAccess & FILE_APPEND_DATA) && !(info.GrantedAccess & FILE_WRITE_DATA);
}

// Whether this user's token grants the rights on the folder, by its access list: the
// read-only attribute means nothing for a folder, and a probe file would change it.
bool granted(const std::filesystem::path& folder, DWORD rights) {
    const SECURITY_INFORMATION wanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(folder.c_str(), wanted, nullptr, 0, &size);
    // A file system without access lists (FAT, some shares) leaves the decision to the server.
    if (size == 0) return true;
    std::vector<unsigned char> descriptor(size);
    if (!GetFileSecurityW(folder.c_str(), wanted, descriptor.data(), size, &size)) return true;

    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return true;
    HANDLE token = nullptr;
    const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
    CloseHandle(process);
    if (!duplicated) return true;

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    MapGenericMask(&rights, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD grantedRights = 0;
    BOOL allowed = FALSE;
    const BOOL checked = AccessCheck(descriptor.data(), token, rights, &mapping, &privileges, &privilegesSize,
                                     &grantedRights, &allowed);
    CloseHandle(token);
    return !checked || allowed;
}

bool onReadOnlyVolume(const std::filesystem::path& folder) {
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH)) return false;
    DWORD flags = 0;
    return GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_READ_ONLY_VOLUME);
}

}  // namespace

File::~File() {
    if (m_handle != -1) CloseHandle(handleOf(m_handle));
}

File::File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_handle != -1) CloseHandle(handleOf(m_handle));
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

File File::open(const std::filesystem::path& path, FileAccess access, bool create, FileSharing,
                FsError& error) {
    // Files take the access list of their folder: the folder decides who shares them.
    const HANDLE handle = openRegular(path, accessRights(access), shareAll, create, error);
    return handle == INVALID_HANDLE_VALUE ? File() : File(valueOf(handle));
}

FsError File::size(std::uint64_t& bytes) const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handleOf(m_handle), &size)) return lastFailure();
    bytes = static_cast<std::uint64_t>(size.QuadPart);
    return {};
}

FsError File::read(char* buffer, std::size_t size, std::size_t& got) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!ReadFile(handleOf(m_handle), buffer, chunk, &count, nullptr)) {
        if (GetLastError() != ERROR_HANDLE_EOF) return lastFailure();
        count = 0;
    }
    got = count;
    return {};
}

FsError File::readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    if (!ReadFile(handleOf(m_handle), buffer, chunk, &count, &at)) {
        if (GetLastError() != ERROR_HANDLE_EOF) return lastFailure();
        count = 0;
    }
    got = count;
    return {};
}

FsError File::write(std::string_view bytes) { return writeAll(handleOf(m_handle), bytes); }

FsError File::sync() {
    if (FlushFileBuffers(handleOf(m_handle))) return {};
    return lastFailure();
}

FsError File::truncate(std::uint64_t size) {
    const FsError error = setSize(handleOf(m_handle), size);
    if (!error || !appendsOnly(handleOf(m_handle))) return error;
    // An append handle may not move the end of the file: a second handle on the same file may.
    const HANDLE writable = ReOpenFile(handleOf(m_handle), GENERIC_WRITE, shareAll, 0);
    if (writable == INVALID_HANDLE_VALUE) return lastFailure();
    const FsError cut = setSize(writable, size);
    CloseHandle(writable);
    return cut;
}

FsError File::close() {
    return CloseHandle(handleOf(std::exchange(m_handle, -1))) ? FsError{} : lastFailure();
}

FsError lookUp(const std::filesystem::path& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
    return lastFailure();
}

bool isLink(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

FsError replaceFile(const std::filesystem::path& target, std::string_view content, FileSharing,
                    bool durable) {
    // Renaming would replace a link or junction in the target's place just as well: only a
    // regular file is replaced.
    if (FsError unusable = unusableAt(target)) return unusable;
    const std::filesystem::path folder = target.parent_path();
    const std::string name = utf8Of(target.filename());
    std::filesystem::path temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = folder / pathFromUtf8(temporaryNameFor(name));
        handle =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return lastFailure();
    }
    if (handle == INVALID_HANDLE_VALUE) return failure(ERROR_FILE_EXISTS);
    FsError error = writeAll(handle, content);
    if (!error && durable && !FlushFileBuffers(handle)) error = lastFailure();
    if (!CloseHandle(handle) && !error) error = lastFailure();
    const DWORD how = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    // A virus scanner or the search indexer may hold the old file open for a moment.
    for (int attempt = 0; !error && !MoveFileExW(temp.c_str(), target.c_str(), how); ++attempt) {
        const DWORD cause = GetLastError();
        if (attempt == 4 || (cause != ERROR_SHARING_VIOLATION && cause != ERROR_ACCESS_DENIED)) {
            error = failure(cause);
            break;
        }
        Sleep(20);
    }
    if (error) DeleteFileW(temp.c_str());
    return error;
}

FsError removeFile(const std::filesystem::path& path) {
    if (FsError unusable = unusableAt(path)) return unusable;
    if (DeleteFileW(path.c_str())) return {};
    return lastFailure();
}

void removeTemporaries(const std::filesystem::path& directory, const std::vector<std::string>& names) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((directory / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string foundName = utf8Of(std::filesystem::path(found.cFileName));
        for (const std::string& name : names) {
            if (isTemporaryOf(foundName, name)) {
                DeleteFileW((directory / found.cFileName).c_str());
                break;
            }
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

FsError identify(const std::filesystem::path& path, FileIdentity& identity) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastFailure();
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = GetFileInformationByHandle(handle, &info);
    const FsError error = known ? FsError{} : lastFailure();
    CloseHandle(handle);
    if (error) return error;
    identity = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return {};
}

namespace {

constexpr const char* deviceReason = "это устройство, а не файл";

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// Opens or makes the file `name` in the folder held open, never by a path from the drive: a
// folder swapped for a junction meanwhile changes nothing.
HANDLE openInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, DWORD& error) {
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status =
        NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                     disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!NT_SUCCESS(status)) {
        error = RtlNtStatusToDosError(status);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool isIn(const std::vector<FileIdentity>& identities, const FileIdentity& identity) {
    for (const FileIdentity& one : identities)
        if (one == identity) return true;
    return false;
}

// The folder itself, links and junctions on the way to it resolved once; then opened again as
// what is at that place now, never through a junction in its place.
HANDLE openFolder(const std::filesystem::path& folder, FsError& error) {
    const Handle followed(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!followed.valid()) {
        error = lastFailure();
        return INVALID_HANDLE_VALUE;
    }
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(followed.get(), real.data(), static_cast<DWORD>(real.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            error = lastFailure();
            return INVALID_HANDLE_VALUE;
        }
        if (length < real.size()) {
            real.resize(length);
            break;
        }
        real.resize(length + 1);
    }
    const HANDLE handle = CreateFileW(
        real.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, shareAll,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = lastFailure();
    return handle;
}

// The temporaries an export cut short left beside the target, removed in the folder held open.
void removeTemporariesIn(HANDLE folder, const std::filesystem::path& folderPath, const std::string& name) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((folderPath / L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (isTemporaryOf(utf8Of(std::filesystem::path(entry.cFileName)), name))
            found.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    for (const std::wstring& temp : found) {
        DWORD ignored = 0;
        const Handle doomed(
            openInFolder(folder, temp, DELETE, shareAll, FILE_OPEN,
                         FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE, ignored));
    }
}

}  // namespace

FsError saveDocument(const std::filesystem::path& target, std::string_view bytes,
                     const ProtectedPlaces& places, const std::function<void()>& beforeWrite) {
    namespace fs = std::filesystem;
    // COM1, aux.txt, nul.csv: the system hands such a name to a device wherever it stands.
    if (namesDevice(target)) return {FsCode::NotRegular, deviceReason};
    std::error_code ec;
    fs::path real = fs::absolute(target, ec);
    if (ec) return failure(static_cast<DWORD>(ec.value()));
    // A link the user made on purpose is followed here, once: the file it names is replaced.
    const DWORD attributes = GetFileAttributesW(real.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        real = fs::canonical(real, ec);
        if (ec) return failure(static_cast<DWORD>(ec.value()));
    }
    const std::wstring name = real.filename().wstring();
    if (name.empty() || name == L"." || name == L"..")
        return {FsCode::NotRegular, "на этом месте находится папка"};

    FsError error;
    const Handle folder(openFolder(real.parent_path(), error));
    if (!folder.valid()) return error;
    BY_HANDLE_FILE_INFORMATION folderInfo{};
    if (!GetFileInformationByHandle(folder.get(), &folderInfo)) return lastFailure();
    if (folderInfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {FsCode::Link, linkReason};
    if (!(folderInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return failure(ERROR_DIRECTORY);
    if (isIn(places.folders, identityOf(folderInfo)))
        return {FsCode::Protected, "это папка с файлами программы"};

    DWORD cause = 0;
    Handle existing(openInFolder(folder.get(), name, FILE_READ_ATTRIBUTES, shareAll, FILE_OPEN,
                                 FILE_OPEN_REPARSE_POINT, cause));
    if (existing.valid()) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(existing.get()) != FILE_TYPE_DISK) return {FsCode::NotRegular, deviceReason};
        if (!GetFileInformationByHandle(existing.get(), &info)) return lastFailure();
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {FsCode::Link, linkReason};
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return {FsCode::NotRegular, "на этом месте находится папка"};
        if (isIn(places.files, identityOf(info))) return {FsCode::Protected, "это файл программы"};
        // An open file is not replaced.
        existing.reset();
    } else if (cause != ERROR_FILE_NOT_FOUND) {
        return failure(cause);
    }
    removeTemporariesIn(folder.get(), real.parent_path(), utf8Of(real.filename()));
    if (beforeWrite) beforeWrite();

    std::wstring tempName;
    Handle temp;
    for (int attempt = 0; attempt < 16 && !temp.valid(); ++attempt) {
        tempName = pathFromUtf8(temporaryNameFor(utf8Of(real.filename()))).wstring();
        temp.reset(openInFolder(folder.get(), tempName, GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                                FILE_NON_DIRECTORY_FILE, cause));
        if (!temp.valid() && cause != ERROR_FILE_EXISTS && cause != ERROR_ALREADY_EXISTS)
            return failure(cause);
    }
    if (!temp.valid()) return failure(ERROR_FILE_EXISTS);
    const auto fail = [&](FsError failed) {
        FILE_DISPOSITION_INFO gone{TRUE};
        SetFileInformationByHandle(temp.get(), FileDispositionInfo, &gone, sizeof gone);
        return failed;
    };
    if (FsError written = writeAll(temp.get(), bytes)) return fail(written);

    // Renamed by its handle to a name in the folder held open. The system's own call: wine's
    // SetFileInformationByHandle turns the name into a path from the current folder first.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = folder.get();
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
    // A virus scanner or the search indexer may hold the old file open for a moment.
    for (int attempt = 0;; ++attempt) {
        IO_STATUS_BLOCK io{};
        const NTSTATUS status = NtSetInformationFile(
            temp.get(), &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
        if (NT_SUCCESS(status)) return {};
        const DWORD failedRename = RtlNtStatusToDosError(status);
        if (attempt == 4 || (failedRename != ERROR_SHARING_VIOLATION && failedRename != ERROR_ACCESS_DENIED))
            return fail(failure(failedRename));
        Sleep(20);
    }
}

FsError writeStandardOutput(std::string_view bytes) {
    // Past the C runtime, whose text mode would turn every CR LF of a table into CR CR LF.
    std::fflush(stdout);
    const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    if (out == INVALID_HANDLE_VALUE || out == nullptr) return failure(ERROR_INVALID_HANDLE);
    return writeAll(out, bytes);
}

FsError makePrivateFolder(const std::filesystem::path& path) {
    // The folder takes the access list of the one it is made in (the user's profile is private).
    if (CreateDirectoryW(path.c_str(), nullptr)) return {};
    return lastFailure();
}

FsError narrowNameOf(const std::filesystem::path& path, std::string& name) {
    // The short form has 8.3 names in place of long ones, and those are plain letters wherever
    // the volume keeps them; a user's temporary folder in Cyrillic gets through that way.
    std::wstring wide = path.native();
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) return lastFailure();
    std::wstring shortForm(needed, L'\0');
    const DWORD got = GetShortPathNameW(wide.c_str(), shortForm.data(), needed);
    if (got == 0 || got >= needed) return lastFailure();
    shortForm.resize(got);
    BOOL lossy = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortForm.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy)
        return {FsCode::Other, "в пути к папке есть буквы, которых нет в кодировке системы"};
    name.assign(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortForm.c_str(), -1, name.data(), bytes, nullptr,
                        &lossy);
    name.resize(static_cast<std::size_t>(bytes) - 1);
    return {};
}

FsError folderStatus(const std::filesystem::path& path, bool& isFolder) {
    // NUL or COM1 given as a folder: the system would answer "bad device type" or "bad parameter".
    if (namesDevice(path)) return {FsCode::NotRegular, "это устройство, а не папка"};
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastFailure();
    isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    return {};
}

bool mayRead(const std::filesystem::path& folder) {
    return granted(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE);
}

bool mayWrite(const std::filesystem::path& folder, bool& readOnly) {
    if (onReadOnlyVolume(folder)) {
        readOnly = true;
        return false;
    }
    return granted(folder, FILE_ADD_FILE);
}

FsError LockFile::open(const std::filesystem::path& path, bool writable, FileSharing) {
    FsError error;
    // No FILE_SHARE_DELETE: the lock file cannot be deleted or replaced while a copy has it open,
    // so the file a lock is taken on is always the one at the path. Overlapped, so that a writer
    // can wait for the turnstile in the system's queue and still give up on time.
    const HANDLE handle =
        openRegular(path, writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, writable, error, FILE_FLAG_OVERLAPPED);
    if (handle == INVALID_HANDLE_VALUE) return error;
    m_handle = valueOf(handle);
    m_writable = writable;
    return {};
}

LockFile::Attempt LockFile::setLock(LockType type, long long start, FsError& error) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(start);
    if (type == LockType::Unlock) {
        if (UnlockFileEx(handleOf(m_handle), 0, 1, 0, &at)) return Attempt::Locked;
        error = lastFailure();
        return Attempt::Failed;
    }
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (type == LockType::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handleOf(m_handle), flags, 0, 1, 0, &at)) return Attempt::Locked;
    DWORD code = GetLastError();
    if (code == ERROR_IO_PENDING) {
        // Answered at once even on an overlapped handle, but `at` must outlive the request.
        DWORD ignored = 0;
        if (GetOverlappedResult(handleOf(m_handle), &at, &ignored, TRUE)) return Attempt::Locked;
        code = GetLastError();
    }
    if (code == ERROR_LOCK_VIOLATION) return Attempt::Held;
    error = failure(code);
    return Attempt::Failed;
}

LockFile::Attempt LockFile::wouldLock(LockType type, long long start, FsError& error) {
    // Windows has no asking without locking: the lock is taken and let go at once.
    const Attempt attempt = setLock(type, start, error);
    if (attempt == Attempt::Locked) {
        FsError ignored;
        setLock(LockType::Unlock, start, ignored);
    }
    return attempt;
}

namespace {

// Wine, which the Windows tests run under, answers a waiting lock request as pending and never
// grants it.
bool queuesLockRequests() {
    static const bool queues = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
    return queues;
}

}  // namespace

LockFile::Attempt LockFile::waitForTurnstile(std::chrono::milliseconds wait, FsError& error) {
    const HANDLE handle = handleOf(m_handle);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(turnstileByte);
    if (wait.count() > 0 && queuesLockRequests()) at.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (at.hEvent) {
        // Readers only pass the turnstile, for a moment each: the system grants the queued request
        // as the last of them lets go, whether or not this copy gets the processor then.
        std::optional<Attempt> result;
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
            result = Attempt::Locked;
        } else if (GetLastError() == ERROR_IO_PENDING) {
            const DWORD ms = static_cast<DWORD>(std::min<long long>(wait.count(), INFINITE - 1));
            if (WaitForSingleObject(at.hEvent, ms) != WAIT_OBJECT_0) CancelIoEx(handle, &at);
            // Waits for the cancelling too; granted meanwhile, the lock is held all the same.
            DWORD ignored = 0;
            if (GetOverlappedResult(handle, &at, &ignored, TRUE))
                result = Attempt::Locked;
            else if (GetLastError() == ERROR_OPERATION_ABORTED)
                result = Attempt::Held;
        }
        CloseHandle(at.hEvent);
        if (result) return *result;
        // A share that will not queue the request: asked again and again like any other.
    }
    // Without a queue, a few quick tries catch the moments between readers passing.
    Attempt turnstile = Attempt::Held;
    for (int tries = 0; turnstile == Attempt::Held && tries < 200; ++tries) {
        std::this_thread::yield();
        turnstile = setLock(LockType::Exclusive, turnstileByte, error);
    }
    return turnstile;
}

bool LockFile::unlock() {
    giveUp();
    FsError ignored;
    return setLock(LockType::Unlock, storeByte, ignored) == Attempt::Locked;
}

void LockFile::close() {
    if (m_handle != -1) CloseHandle(handleOf(m_handle));
    m_handle = -1;
    m_turnstileHeld = false;
    m_waitingAsReader = false;
}

bool LockFile::stillAt(const std::filesystem::path&) const { return true; }

FsError LockFile::identity(FileIdentity& identity) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handleOf(m_handle), &info)) return lastFailure();
    identity = identityOf(info);
    return {};
}

void LockFile::removeAndClose(const std::filesystem::path& path) {
    close();
    // Fails, and leaves the file, when another copy has opened it meanwhile: it is theirs now.
    DeleteFileW(path.c_str());
}

namespace {

// The system's text for an error it knows, in its own language; else that the error is unknown.
std::string systemText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    // Its own sentence: the message adds the full stop.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "неизвестная ошибка системы (код " + std::to_string(code) + ")";
    return utf8Of(std::filesystem::path(message));
}

}  // namespace

std::string reasonOf(int systemError) {
    // The system's own text follows the system's language, and a Russian box with an English
    // reason in it is little help to a student: every error the program can meet has its own.
    constexpr DWORD diskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, missing from mingw's headers
    const auto code = static_cast<DWORD>(systemError);
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "нет такого файла или папки";
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return "нет прав доступа";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "на диске нет места";
        case diskQuotaExceeded:
            return "превышена дисковая квота";
        case ERROR_WRITE_PROTECT:
            return "диск доступен только для чтения";
        case ERROR_DIRECTORY:
            return "путь к файлу проходит через файл, а не папку";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return "файл занят другой программой";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "открыто слишком много файлов";
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return "слишком длинное имя файла или путь";
        case ERROR_INVALID_NAME:
            return "недопустимое имя файла";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "файл уже существует";
        case ERROR_DIR_NOT_EMPTY:
            return "папка не пуста";
        case ERROR_NOT_SAME_DEVICE:
            return "файлы находятся на разных дисках";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "не хватает памяти";
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return "действие не поддерживается этой папкой";
        case ERROR_INVALID_HANDLE:
            return "файл закрыт или открыт не для записи";
        case ERROR_SEM_TIMEOUT:
            return "истекло время ожидания ответа";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_REM_NOT_LIST:
        case ERROR_DEV_NOT_EXIST:
            return "сетевая папка больше не доступна, подключите её заново";
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_CANT_ACCESS_FILE:
            return "в пути слишком много символьных ссылок";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return "ошибка ввода-вывода";
        case ERROR_NOT_READY:
            return "устройство недоступно";
        case ERROR_BAD_DEV_TYPE:
            return "это устройство, а не файл или папка";
        case ERROR_INVALID_PARAMETER:
            return "недопустимое имя файла или папки";
        case ERROR_OPERATION_ABORTED:
            return "операция прервана";
        default:
            break;
    }
    return systemText(code);
}

std::tm localTime(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

}  // namespace trigtest::platform
