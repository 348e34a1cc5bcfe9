#include "store/storeDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "store/StoreError.h"

namespace trigtest {

std::filesystem::path defaultStoreLocation() {
#ifdef _WIN32
    return std::filesystem::path("C:\\WINDOWS\\");
#else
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
#endif
}

std::filesystem::path defaultStoreDirectory() {
    const std::filesystem::path dir = defaultStoreLocation();
#ifndef _WIN32
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) throw StoreError(StoreError::Kind::Open, dir.string(), systemReason(ec.value()));
        // Passwords' hashes live here: keep other users of the PC out.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) throw StoreError(StoreError::Kind::Open, dir.string(), systemReason(ec.value()));
    }
#endif
    return dir;
}

}  // namespace trigtest
