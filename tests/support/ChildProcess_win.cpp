/*
 * Runs a helper program with CreateProcessW and exchanges single bytes with it over two anonymous
 * pipes. The constructor builds one quoted command line, lets the child inherit its pipe ends and
 * closes the parent's copies of them. After that receive(), send() and closeInput() work on the
 * remaining ends, while wait() stores the exit code that kill() and the destructor check first.
 */
#include "support/ChildProcess.h"

#include <windows.h>

#include <system_error>

namespace trigtest::test {

struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // our end of the child's standard input
    HANDLE output = nullptr;  // our end of its standard output
    std::optional<int> status;
};

namespace {

// Null stands for closed, so closing twice is harmless and send() can test for it.
void closeHandle(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    // The first call only measures, and rejects malformed UTF-8; the second fills a buffer of
    // exactly that size.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "UTF-8");
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
    return result;
}

// One argument as the C runtime's parser reads it back: quotes around it, and backslashes
// doubled only where they precede a quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each pending backslash is doubled and one more escapes the quote: a\"b
        // has one, so 2 * 1 + 1 = 3 are written before the quote. Before other characters they go
        // out as they were.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : m_handles(new Handles) {
    // Makes both ends of each new pipe inheritable; the parent's ends are taken out again below.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &m_handles->input, &inherit, 0)) {
        delete m_handles;
        fail("CreatePipe");
    }
    if (!CreatePipe(&m_handles->output, &childOutput, &inherit, 0)) {
        closeHandle(childInput);
        closeHandle(m_handles->input);
        delete m_handles;
        fail("CreatePipe");
    }
    // Only the child's ends are inherited; ours must close for it to see the end of its input.
    SetHandleInformation(m_handles->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_handles->output, HANDLE_FLAG_INHERIT, 0);

    std::wstring line;
    appendQuoted(line, program.wstring());
    for (const std::string& argument : arguments) {
        line += L' ';
        appendQuoted(line, wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Without this flag the three standard handles set below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. Inheritance
    // must be TRUE for the child to receive its pipe ends.
    const BOOL started = CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &info);
    // Read before the handles are closed, as those calls may replace the last error.
    const DWORD error = GetLastError();
    // While the parent still held the child's output end, receive() would keep waiting after the
    // child had gone.
    closeHandle(childInput);
    closeHandle(childOutput);
    if (!started) {
        closeHandle(m_handles->input);
        closeHandle(m_handles->output);
        delete m_handles;
        throw std::system_error(static_cast<int>(error), std::system_category(), "CreateProcessW");
    }
    // Just the process handle is needed, for waiting, ending the child and reading its exit code.
    CloseHandle(info.hThread);
    m_handles->process = info.hProcess;
}

ChildProcess::~ChildProcess() {
    if (!m_handles->status) kill();
    closeHandle(m_handles->input);
    closeHandle(m_handles->output);
    closeHandle(m_handles->process);
    delete m_handles;
}

std::optional<char> ChildProcess::receive() {
    char byte = 0;
    DWORD got = 0;
    // Reading fails once the child's end is closed and the pipe is drained, which gives nullopt.
    if (!ReadFile(m_handles->output, &byte, 1, &got, nullptr) || got != 1) return std::nullopt;
    return byte;
}

bool ChildProcess::send(char byte) {
    if (!m_handles->input) return false;
    DWORD put = 0;
    return WriteFile(m_handles->input, &byte, 1, &put, nullptr) && put == 1;
}

void ChildProcess::closeInput() { closeHandle(m_handles->input); }

int ChildProcess::wait() {
    if (m_handles->status) return *m_handles->status;
    DWORD code = 0;
    if (WaitForSingleObject(m_handles->process, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(m_handles->process, &code))
        return -1;
    // Exit codes are unsigned 32-bit values, so large ones turn negative: 0xC0000005 becomes
    // -1073741819.
    m_handles->status = static_cast<int>(code);
    return *m_handles->status;
}

int ChildProcess::kill() {
    // The child is ended with killedStatus as its exit code. If it had already ended, the call
    // fails and leaves the code alone, so wait() returns the child's own.
    if (!m_handles->status) TerminateProcess(m_handles->process, killedStatus);
    return wait();
}

}  // namespace trigtest::test
