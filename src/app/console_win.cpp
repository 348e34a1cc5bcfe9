/*
 * Gets arguments, output and hidden input from the Windows console API, in wide characters where
 * text comes in. readHiddenLine relies on inputIsTerminal to rule out pipes and files, changes the
 * console mode for one line and then restores it.
 */
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <QString>
#include <cstdio>

#include "app/console.h"

namespace trigtest {

QStringList commandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    for (int i = 0; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
    // The pointer array and its strings are one block, so a single LocalFree releases them, after
    // the copies are made.
    LocalFree(wide);
    return arguments;
}

namespace {

bool redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void useParentConsole() {
    // Both handles are looked at before AttachConsole, so the answers describe how the program was
    // started, and each stream is reopened on its own.
    const bool output = redirected(STD_OUTPUT_HANDLE);
    const bool error = redirected(STD_ERROR_HANDLE);
    if (output && error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The program's texts are UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    if (!output && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!error && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool inputIsTerminal() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which makes it the test for a real console.
    return input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
}

std::optional<std::string> readHiddenLine(const std::string& prompt) {
    if (!inputIsTerminal()) return std::nullopt;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    DWORD shown = 0;
    GetConsoleMode(input, &shown);
    SetConsoleMode(input, (shown & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    std::wstring line;
    bool ended = true;
    wchar_t buffer[256];
    DWORD read = 0;
    // A line longer than the buffer comes in several reads, so the text is gathered until a
    // newline turns up. "abc\r\n" is cut to "abc\r" here and loses its "\r" after the loop.
    while (ReadConsoleW(input, buffer, 256, &read, nullptr) && read > 0) {
        line.append(buffer, read);
        if (const auto end = line.find(L'\n'); end != std::wstring::npos) {
            line.resize(end);
            ended = false;
            break;
        }
    }
    SetConsoleMode(input, shown);
    // With echo off, Enter does not move the cursor either.
    std::fputc('\n', stderr);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (ended && line.empty()) return std::nullopt;
    const QString text = QString::fromWCharArray(line.data(), static_cast<qsizetype>(line.size()));
    SecureZeroMemory(line.data(), line.size() * sizeof(wchar_t));
    return text.toStdString();
}

}  // namespace trigtest
