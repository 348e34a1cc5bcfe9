#pragma once

#include <filesystem>

namespace trigtest {

// Where the program keeps its files: "C:\WINDOWS\" on Windows; elsewhere
// $XDG_DATA_HOME/trigtest (default ~/.local/share/trigtest), created owner-only when missing.
// Throws StoreError when the folder cannot be made.
std::filesystem::path defaultStoreDirectory();

}  // namespace trigtest
