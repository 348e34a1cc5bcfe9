#pragma once

#include <filesystem>

namespace trigtest {

// Where the program keeps its files by default. On Windows the folder every user of the PC
// shares: "C:\WINDOWS\" when an older installation left its files there, otherwise
// %ProgramData%\trigtest. Elsewhere $XDG_DATA_HOME/trigtest (default ~/.local/share/trigtest).
// Creates nothing. Throws StoreError when no such folder is known.
std::filesystem::path defaultStoreLocation();

// defaultStoreLocation(), created when missing (owner-only on POSIX).
// Throws StoreError when the folder cannot be made.
std::filesystem::path defaultStoreDirectory();

// The folder of this user on this PC, for the seat's own file (fam.erm) when the store is
// shared: the store's default folder on POSIX, the user's local application data on Windows.
// Created when missing; throws StoreError when it cannot be.
std::filesystem::path defaultSeatDirectory();

#ifdef _WIN32
// The access list, in SDDL, that the shared default folder is made with when it is missing.
extern const wchar_t* const sharedStoreAccessList;
#endif

// The shared default among these two: the older installation's folder when it holds any of
// the program's files, otherwise the folder "trigtest" in the PC's common data folder.
std::filesystem::path sharedStoreLocation(const std::filesystem::path& olderFolder,
                                          const std::filesystem::path& commonData);

}  // namespace trigtest
