#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trigtest::test {

// The process's environment, changed for a test; an absent value removes the variable.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

// The program's arguments after its name, as UTF-8 whatever the system hands main.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// A symbolic link at `link` to the file `target`; false where the system lets this process
// make none (Windows without developer mode or the right to).
bool makeFileLink(const std::filesystem::path& target, const std::filesystem::path& link);

#ifdef _WIN32
// A junction at `link` to the folder `target`; false where the system makes none (wine has
// no reparse points).
bool makeJunction(const std::filesystem::path& target, const std::filesystem::path& link);
#endif

// Whether this process may write a file whatever its permissions say (root on POSIX; on
// Windows, wine run by root).
bool ignoresFilePermissions();

// Runs work with an ordinary user's rights and returns what it returns: in this process when
// the tests do not run as root, else in a child that has given root's rights up (to nobody),
// since root may read and write any file. Windows has no such user: the work runs here.
std::string runAsOrdinaryUser(const std::function<std::string()>& work);

}  // namespace trigtest::test
