/*
 * Takes arguments and hidden input through POSIX calls; readHiddenLine switches echo off for one
 * line of stdin, then puts the saved terminal settings back.
 */
#include "app/console.h"

#include <termios.h>
#include <unistd.h>

#include <QString>
#include <cstdio>

namespace trigtest {

QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void useParentConsole() {}

bool inputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> readHiddenLine(const std::string& prompt) {
    if (!inputIsTerminal()) return std::nullopt;
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    termios shown{};
    // Echo is changed and later restored only if the current settings could be read.
    const bool echoOff = ::tcgetattr(STDIN_FILENO, &shown) == 0;
    if (echoOff) {
        termios hidden = shown;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    bool ended = true;
    for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) {
        if (c == '\n') {
            ended = false;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (echoOff) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    // End of input on an empty line echoes no newline, so one is written here; a last line without
    // a newline, such as "ab", is still returned.
    if (ended && line.empty()) {
        std::fputc('\n', stderr);
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace trigtest
