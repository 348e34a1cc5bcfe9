#include <windows.h>

#include <vector>

#include "store/storeLocation.h"
#include "store/windowsReason.h"

namespace trigtest {

namespace {

// Whether this user's token grants the rights on the folder, by its access list: the
// read-only attribute means nothing for a folder, and a probe file would change it.
bool granted(const std::filesystem::path& directory, DWORD rights) {
    const SECURITY_INFORMATION wanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(directory.c_str(), wanted, nullptr, 0, &size);
    // A file system without access lists (FAT, some shares) leaves it to the server.
    if (size == 0) return true;
    std::vector<unsigned char> descriptor(size);
    if (!GetFileSecurityW(directory.c_str(), wanted, descriptor.data(), size, &size)) return true;

    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return true;
    HANDLE token = nullptr;
    const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
    CloseHandle(process);
    if (!duplicated) return true;

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    MapGenericMask(&rights, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof(privileges);
    DWORD grantedRights = 0;
    BOOL allowed = FALSE;
    const BOOL checked = AccessCheck(descriptor.data(), token, rights, &mapping, &privileges, &privilegesSize,
                                     &grantedRights, &allowed);
    CloseHandle(token);
    return !checked || allowed;
}

}  // namespace

std::optional<std::string> storeDirectoryProblem(const std::filesystem::path& directory, StoreAccess access) {
    const DWORD attributes = GetFileAttributesW(directory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "папка не существует";
        return windowsReason(error);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "это не папка, а файл";
    if (!granted(directory, FILE_LIST_DIRECTORY | FILE_TRAVERSE)) return "нет права читать эту папку";
    if (access == StoreAccess::ReadWrite && !granted(directory, FILE_ADD_FILE | FILE_WRITE_DATA))
        return "нет права записывать в эту папку";
    return std::nullopt;
}

}  // namespace trigtest
