#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/windowsModule.h"

namespace trigtest {

namespace {

std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::wstring programFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            std::wstring full(path.data(), length);
            return full.substr(0, full.find_last_of(L"\\/") + 1);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

WindowsEntry loadWindowsModule(std::string& error) {
    const std::wstring folder = programFolder();
    if (folder.empty()) {
        error = "Не удалось узнать, где лежит программа, и открыть её окна.";
        return nullptr;
    }
    // A full path, and the module's own folder searched for the libraries it needs: nothing is
    // taken from the current folder or PATH.
    const std::wstring path = folder + wide(TRIGTEST_WINDOWS_MODULE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        error = "Не удалось загрузить окна программы (" + std::string(TRIGTEST_WINDOWS_MODULE) + ", код ошибки " +
                std::to_string(GetLastError()) + "). Переустановите программу.";
        return nullptr;
    }
    // Through void*: a FARPROC is a function of no arguments to the compiler.
    if (FARPROC entry = GetProcAddress(module, windowsEntryName))
        return reinterpret_cast<WindowsEntry>(reinterpret_cast<void*>(entry));
    error = "Окна программы (" + std::string(TRIGTEST_WINDOWS_MODULE) + ") не от этой версии. Переустановите программу.";
    return nullptr;
}

void reportStartFailure(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    // Started from the menu there is no console to read it in.
    MessageBoxW(nullptr, wide(message).c_str(), L"trigtest", MB_OK | MB_ICONERROR);
}

}  // namespace trigtest
