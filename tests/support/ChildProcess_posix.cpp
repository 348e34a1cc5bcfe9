/*
 * Runs a helper program with posix_spawn and exchanges single bytes with it over two pipes. The
 * constructor keeps one end of each pipe; receive() and send() use those ends until they are
 * closed. wait() collects the exit status once and stores it, and kill() and the destructor
 * consult that stored status before they signal the process.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

extern char** environ;

namespace trigtest::test {

struct ChildProcess::Handles {
    pid_t pid = -1;
    int input = -1;   // our end of the child's standard input
    int output = -1;  // our end of its standard output
    std::optional<int> status;
};

namespace {

// Resetting to -1 makes a second close harmless and lets send() see that the input is closed.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct Pipe {
    Pipe() {
        int fds[2];
        // Close-on-exec keeps the parent's ends out of the child. If the child held a write end of
        // its own input, it would never see the end of that input.
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
    int read = -1;
    int write = -1;
};

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : m_handles(new Handles) {
    Pipe input;
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so descriptors 0 and 1 survive into the
    // program.
    posix_spawn_file_actions_adddup2(&actions, input.read, 0);
    posix_spawn_file_actions_adddup2(&actions, output.write, 1);
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers refer into the strings of `all`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&m_handles->pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        delete m_handles;
        throw std::system_error(error, std::generic_category(), "posix_spawn");
    }
    // Takes our ends out of the pipes; their destructors then close the child's ends, without
    // which receive() would never see the end of output.
    m_handles->input = std::exchange(input.write, -1);
    m_handles->output = std::exchange(output.read, -1);
}

ChildProcess::~ChildProcess() {
    if (!m_handles->status) kill();
    closeFd(m_handles->input);
    closeFd(m_handles->output);
    delete m_handles;
}

std::optional<char> ChildProcess::receive() {
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(m_handles->output, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

bool ChildProcess::send(char byte) {
    if (m_handles->input < 0) return false;
    // A child that has gone would raise SIGPIPE here.
    struct sigaction ignore {};
    // The signal's handling belongs to the whole process, so it is put back right after the write.
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
    ssize_t put = -1;
    do {
        put = ::write(m_handles->input, &byte, 1);
    } while (put < 0 && errno == EINTR);
    ::sigaction(SIGPIPE, &saved, nullptr);
    return put == 1;
}

void ChildProcess::closeInput() { closeFd(m_handles->input); }

int ChildProcess::wait() {
    // A child can be reaped only once, so later calls answer from the stored status.
    if (m_handles->status) return *m_handles->status;
    int status = 0;
    while (::waitpid(m_handles->pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A signal is reported as 128 plus its number: SIGKILL is 9, which gives 137, the value of
    // killedStatus.
    m_handles->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *m_handles->status;
}

int ChildProcess::kill() {
    // Once reaped, the pid may belong to another process, so no signal is sent then.
    if (!m_handles->status) ::kill(m_handles->pid, SIGKILL);
    return wait();
}

}  // namespace trigtest::test
