#pragma once

#include <string_view>

namespace trigtest {

// Writes all of bytes to the descriptor, going on after EINTR and short writes. Returns 0,
// or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

}  // namespace trigtest
