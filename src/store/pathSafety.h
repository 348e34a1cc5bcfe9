#pragma once

#include <filesystem>
#include <string>

#include "store/StoreError.h"
#include "store/platform/fileSystem.h"

// Store files are opened, replaced and removed only as the regular files at their names: a link
// in a store file's place is somebody else's arrangement and is refused, never followed.
namespace trigtest::pathSafety {

inline constexpr const char* symlinkReason = "это символьная ссылка";

// A store file that could not be opened; a link in its place is refused as such.
StoreError openFailure(const std::string& name, const platform::FsError& error);

// rename would replace a link itself: refuse before a replace.
void refuseLink(const std::filesystem::path& path, const std::string& name);

}  // namespace trigtest::pathSafety
