/*
 * Converts by way of std::u8string, which std::filesystem takes as UTF-8 on every platform; the
 * bytes are copied unchanged.
 */
#include "common/utf8Path.h"

namespace trigtest {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace trigtest
