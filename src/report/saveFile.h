#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trigtest {

// Writes bytes as the whole content of the file. A regular file (or a new one) is replaced in
// one step: a failed write leaves the old content, never a half table. Anything else (a
// pipe, /dev/stdout) is written in place. Returns the Russian reason on failure.
std::optional<std::string> saveFile(const std::filesystem::path& target, std::string_view bytes);

// Writes bytes to standard output; the Russian reason on failure.
std::optional<std::string> writeToStandardOutput(std::string_view bytes);

}  // namespace trigtest
