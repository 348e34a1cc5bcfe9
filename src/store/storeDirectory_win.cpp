#include <windows.h>
// after windows.h, which they need
#include <knownfolders.h>
#include <shlobj.h>

#include <system_error>

#include "common/utf8Path.h"
#include "store/StoreError.h"
#include "store/storeDirectory.h"
#include "store/platform/fileSystem.h"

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

// Made when missing; a folder that is there keeps its access list (the installer's).
std::filesystem::path madeFolder(const std::filesystem::path& folder) {
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw StoreError(StoreError::Kind::Open, utf8Of(folder), detail::reasonOf(static_cast<int>(GetLastError())));
    return folder;
}

}  // namespace

std::filesystem::path defaultStoreLocation() {
    return sharedStoreLocation(olderFolder, knownFolder(FOLDERID_ProgramData, "ProgramData"));
}

std::filesystem::path defaultStoreDirectory() {
    const std::filesystem::path folder = defaultStoreLocation();
    // The Windows folder itself is never made or changed.
    if (folder == olderFolder) return folder;
    return madeFolder(folder);
}

std::filesystem::path defaultSeatDirectory() {
    return madeFolder(knownFolder(FOLDERID_LocalAppData, "LocalAppData") / "trigtest");
}

}  // namespace trigtest
