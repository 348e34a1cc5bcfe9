#include "store/openStoreFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trigtest::detail {

int openStoreFile(const char* path, int flags, bool create) {
    flags |= O_CLOEXEC | O_NOFOLLOW;
    // Existing files are the usual case: open them first and create only on ENOENT, so that
    // only a file made here gets its mode set. A few rounds cover a file deleted in between.
    for (int round = 0; round < 8;) {
        const int fd = ::open(path, flags);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        if (errno != ENOENT || !create) return -1;

        const int made = ::open(path, flags | O_CREAT | O_EXCL, storeFileMode);
        if (made >= 0) {
            // The umask would take the group's bits away.
            if (::fchmod(made, storeFileMode) != 0) {
                // A share that keeps its own permissions; the file works all the same.
            }
            return made;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) return -1;
        ++round;
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace trigtest::detail
#endif
