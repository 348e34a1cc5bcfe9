/*
 * Checks the folder with stat first and access() after it, and returns the first reason found, so
 * existence and type are settled before any question of rights.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/StoreError.h"
#include "store/storeLocation.h"

namespace trigtest {

std::optional<std::string> storeDirectoryProblem(const std::filesystem::path& directory, StoreAccess access) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) {
        if (errno == ENOENT) return "папка не существует";
        return systemReason(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "это не папка, а файл";
    // access() asks the file system itself, so ACLs and read-only mounts count too.
    if (::access(directory.c_str(), R_OK | X_OK) != 0) return "нет права читать эту папку";
    // Asked only for ReadWrite; errno is read before any other call can change it, because EROFS
    // tells a read-only mount from a missing right.
    if (access == StoreAccess::ReadWrite && ::access(directory.c_str(), W_OK) != 0) {
        if (errno == EROFS) return "папка доступна только для чтения";
        return "нет права записывать в эту папку";
    }
    return std::nullopt;
}

}  // namespace trigtest
