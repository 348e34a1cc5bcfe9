#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trigtest {

// The administrator's commands for a school server, run from a console:
//   --setup-server URI               creates or upgrades the server; prints the lab's URI
//   --import-store DIR --server URI  moves a folder store's accounts and results into it
// URI is the owner's connection; its password is best kept in libpq's password file.
// `arguments` are UTF-8, without the program's name.
bool isServerCommand(const std::vector<std::string>& arguments);
// Exit status: 0 done, 1 failed (the Russian reason on `err`), 2 a wrong command line.
int runServerCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace trigtest
