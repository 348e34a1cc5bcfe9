#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trigtest {

// The project's schema script, built into the program.
std::string_view schemaScript();

// The statements of a script whose statements end with a semicolon at the end of a line;
// semicolons inside dollar-quoted bodies ($$ … $$) and at the end of a comment line do not end
// one. A piece of comments only is dropped.
std::vector<std::string> splitStatements(std::string_view script);

}  // namespace trigtest
