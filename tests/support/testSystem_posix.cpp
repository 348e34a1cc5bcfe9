#include "support/testSystem.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace trigtest::test {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool makeFileLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
    return true;
}

bool ignoresFilePermissions() { return ::geteuid() == 0; }

}  // namespace trigtest::test
