#include "store/storeDirectory.h"

#include <cstdlib>
#include <system_error>

#include "store/StoreError.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

std::filesystem::path defaultStoreLocation() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        throw StoreError(StoreError::Kind::Open, "trigtest", "не задана домашняя папка (HOME)");
    }
    return base / "trigtest";
}

std::filesystem::path defaultStoreDirectory() {
    const std::filesystem::path dir = defaultStoreLocation();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    if (ec) throw StoreError(StoreError::Kind::Open, dir.parent_path().string(), systemReason(ec.value()));
    // Passwords' hashes live here: made for the owner alone in the one call, so there is no
    // moment when others may look in. A folder that is already there keeps its permissions.
    if (const platform::FsError error = platform::makePrivateFolder(dir);
        error && error.code != platform::FsCode::Exists)
        throw StoreError(StoreError::Kind::Open, dir.string(), error.reason);
    if (!fs::is_directory(dir, ec))
        throw StoreError(StoreError::Kind::Open, dir.string(),
                         ec ? systemReason(ec.value()) : "путь к файлу проходит через файл, а не папку");
    return dir;
}

std::filesystem::path defaultSeatDirectory() { return defaultStoreDirectory(); }

}  // namespace trigtest
