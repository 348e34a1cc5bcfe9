#include <windows.h>
// after windows.h, which they need
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <system_error>

#include "common/utf8Path.h"
#include "store/StoreError.h"
#include "store/platform/fileSystem.h"
#include "store/storeDirectory.h"

namespace trigtest {

namespace {

// The fixed folder of the program's first versions.
const std::filesystem::path olderFolder = L"C:\\WINDOWS\\";

std::filesystem::path knownFolder(const KNOWNFOLDERID& id, const char* name) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::filesystem::path folder = SUCCEEDED(result) ? std::filesystem::path(path) : std::filesystem::path();
    CoTaskMemFree(path);
    if (folder.empty()) throw StoreError(StoreError::Kind::Open, name, "система не назвала эту папку");
    return folder;
}

// Made when missing, with the access list given (in SDDL) or else the parent's; a folder that
// is there keeps its own (the installer's).
std::filesystem::path madeFolder(const std::filesystem::path& folder, const wchar_t* accessList = nullptr) {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (accessList)
        ConvertStringSecurityDescriptorToSecurityDescriptorW(accessList, SDDL_REVISION_1,
                                                             &attributes.lpSecurityDescriptor, nullptr);
    const BOOL made =
        CreateDirectoryW(folder.c_str(), attributes.lpSecurityDescriptor ? &attributes : nullptr);
    const DWORD error = GetLastError();
    LocalFree(attributes.lpSecurityDescriptor);
    if (!made && error != ERROR_ALREADY_EXISTS)
        throw StoreError(StoreError::Kind::Open, utf8Of(folder), platform::reasonOf(static_cast<int>(error)));
    return folder;
}

// ProgramData lets a user change only the files they made: the store every student of the PC
// writes gets modify rights for the local Users group, as the installer gives it.
constexpr const wchar_t* sharedStoreAccess =
    L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)(A;OICIIO;FA;;;CO)";

}  // namespace

std::filesystem::path defaultStoreLocation() {
    return sharedStoreLocation(olderFolder, knownFolder(FOLDERID_ProgramData, "ProgramData"));
}

std::filesystem::path defaultStoreDirectory() {
    const std::filesystem::path folder = defaultStoreLocation();
    // The Windows folder itself is never made or changed.
    if (folder == olderFolder) return folder;
    return madeFolder(folder, sharedStoreAccess);
}

std::filesystem::path defaultSeatDirectory() {
    return madeFolder(knownFolder(FOLDERID_LocalAppData, "LocalAppData") / "trigtest");
}

}  // namespace trigtest
