#pragma once

#include <filesystem>

namespace trigtest {

// Where the program keeps its files by default: "C:\WINDOWS\" on Windows; elsewhere
// $XDG_DATA_HOME/trigtest (default ~/.local/share/trigtest). Creates nothing.
// Throws StoreError when no home folder is known.
std::filesystem::path defaultStoreLocation();

// defaultStoreLocation(), created owner-only when missing.
// Throws StoreError when the folder cannot be made.
std::filesystem::path defaultStoreDirectory();

}  // namespace trigtest
