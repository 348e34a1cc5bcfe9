#pragma once

#ifndef _WIN32
#include <sys/types.h>

namespace trigtest::detail {

// Files the program creates: read and write for the owner and the group, so that the seats
// of a lab share one folder; the folder's own permissions keep everybody else out.
inline constexpr mode_t storeFileMode = 0660;

// Opens a store file for writing without following a symbolic link in its place (ELOOP
// then), creating it with storeFileMode when missing and `create` is set. Retries EINTR.
// Returns the descriptor, or -1 with errno set.
int openStoreFile(const char* path, int flags, bool create);

}  // namespace trigtest::detail
#endif
