#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace trigtest::test {

enum class LockFile { Kept, LeftOut };

// Every entry of a folder by its UTF-8 name, as it stands, so that a test can show nothing
// changed: a file's bytes (one past a mebibyte, such as a sparse one, by its size alone:
// "<N bytes>"), "<link to T>" for a symbolic link, "<folder>", "<fifo>", "<socket>" or
// "<other>". The store's lock file, while a plain file, may be left out: taking the lock makes
// it, and it holds no record.
std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& folder,
                                                  LockFile lockFile = LockFile::Kept);

}  // namespace trigtest::test
