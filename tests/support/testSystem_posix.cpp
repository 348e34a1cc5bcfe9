/*
 * Does for the tests, through POSIX calls, what differs between systems: environment, links,
 * special files, modes, user rights and sudden death. Many bool functions simply tell a test
 * whether this system has the feature. Several system calls report failure through fail, which
 * throws, while makeFolderLink answers false. Environment, umask and descriptors belong to the
 * whole process, so changes outlast the call.
 */
#include "support/testSystem.h"

#include <time.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace trigtest::test {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

bool useTimeZone(const std::optional<std::string>& posixRule) {
    setEnvironment("TZ", posixRule);
    // localtime_r reads TZ only when told to.
    ::tzset();
    return true;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool makeFileLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
    return true;
}

namespace {

// errno must still be the failed call's own, so no other system call may come in between.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

bool makeJunction(const std::filesystem::path&, const std::filesystem::path&) { return false; }

bool makeFolderLink(const std::filesystem::path& to, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(to, link, ec);
    return !ec;
}

bool renamesInAMovedFolder() { return true; }

bool makeFifo(const std::filesystem::path& path, unsigned mode) {
    if (::mkfifo(path.c_str(), static_cast<mode_t>(mode)) != 0) fail("mkfifo", path);
    return true;
}

bool makeSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs room too: where sun_path has 108 bytes, 107 is the longest path
    // that passes. The strcpy below relies on this.
    if (path.native().size() >= sizeof address.sun_path)
        throw std::length_error("socket path too long: " + path.string());
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) fail("socket", path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // close may overwrite errno, so bind's value is kept for fail.
    const int bindError = errno;
    ::close(fd);
    errno = bindError;
    if (!bound) fail("bind", path);
    return true;
}

bool hasSpecialFiles() { return true; }

int descriptorOf(const std::filesystem::path& file) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Compares files, not names, so another path to the same file matches. The link of a pipe
        // or socket names no file and is passed over.
        if (std::filesystem::equivalent(std::filesystem::read_symlink(entry.path(), ec), file, ec) && !ec)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

int openForReading(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) fail("open", file);
    return descriptor;
}

void closeDescriptor(int descriptor) { ::close(descriptor); }

int processId() { return static_cast<int>(::getpid()); }

bool filesHaveModes() { return true; }

unsigned fileMode(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) fail("lstat", path);
    // Drops the file type and keeps the rest: 0100644 becomes 0644.
    return info.st_mode & 07777;
}

void setFileMode(const std::filesystem::path& path, unsigned mode) {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) fail("chmod", path);
}

// umask returns the old mask as it sets the new one, so one call does both.
Umask::Umask(unsigned mask) : m_saved(::umask(static_cast<mode_t>(mask))) {}

Umask::~Umask() { ::umask(static_cast<mode_t>(m_saved)); }

bool onWindows() { return false; }

std::string absolutePath(const std::string& posix) { return posix; }

const char* consoleLineEnd() { return "\n"; }

void dieAtOnce() {
    std::raise(SIGKILL);
    ::_exit(4);
}

bool diedAtOnce(bool crashed, int) { return crashed; }

bool ignoresFilePermissions() { return ::geteuid() == 0; }

// Root passes over permission bits, so for root the work runs in a forked child under another user
// id. Its text comes back through a pipe; other changes it makes in memory are lost.
std::string runAsOrdinaryUser(const std::function<std::string()>& work) {
    if (!ignoresFilePermissions()) return work();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        ::close(pipeFds[0]);
        // Group first: once the user is no longer root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const std::string text = work();
        if (::write(pipeFds[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[256];
    // Read to the end before waitpid: a child with more text than the pipe holds would block in
    // write and not exit.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
    return text;
}

}  // namespace trigtest::test
