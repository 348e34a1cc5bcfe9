#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trigtest {

// Paths to and from UTF-8 text. A path built from a plain std::string reads it in the ANSI
// code page on Windows, so every path made from text the program holds goes through here.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

}  // namespace trigtest
