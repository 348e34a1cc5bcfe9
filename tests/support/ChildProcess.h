#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trigtest::test {

// A helper program started by a test, its standard input and output connected to the test
// through pipes (the helper's standard error is the test's). The same on both systems, so
// that multi-process tests run everywhere; a child still running at destruction is killed.
class ChildProcess {
public:
    // The status kill() reports, as a shell reports a process killed by SIGKILL.
    static constexpr int killedStatus = 137;

    // Arguments are UTF-8.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One byte from the child's standard output; nullopt once it has closed it (or died).
    std::optional<char> receive();
    // One byte to its standard input; false when the child no longer reads.
    bool send(char byte);
    void closeInput();

    // Waits for the child to end: its exit status.
    int wait();
    // Ends it at once and waits: killedStatus, or its exit status when it had already ended.
    int kill();

private:
    struct Handles;
    Handles* m_handles;
};

}  // namespace trigtest::test
