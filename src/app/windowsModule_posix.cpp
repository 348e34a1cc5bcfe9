/*
 * Finds the windows' shared library from the running executable's own location, loads it and
 * returns its entry function. When that fails, the caller gets nullptr and one Russian sentence
 * built from the last reason met.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/windowsModule.h"

namespace trigtest {

namespace {

std::filesystem::path programFolder() {
    std::error_code error;
    // The kernel's link to the running executable. If it cannot be read, the empty path tells the
    // caller so.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

WindowsEntry loadWindowsModule(std::string& error) {
    const std::filesystem::path folder = programFolder();
    if (folder.empty()) {
        error = "Не удалось узнать, где лежит программа, и открыть её окна.";
        return nullptr;
    }
    // Beside the program in the build, in its library folder once installed.
    const std::filesystem::path candidates[] = {folder / TRIGTEST_WINDOWS_MODULE,
                                                folder / TRIGTEST_WINDOWS_MODULE_INSTALLED / TRIGTEST_WINDOWS_MODULE};
    // Holds the last failure only; still empty after the loop means neither candidate was a file.
    std::string reasons;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code missing;
        if (!std::filesystem::is_regular_file(candidate, missing)) continue;
        // RTLD_NOW resolves the module's functions here, so an unresolved one is reported as a
        // load error and does not end the program later.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            reasons = why ? why : "";
            continue;
        }
        // The module stays loaded, since the returned pointer leads into it.
        if (void* entry = dlsym(module, windowsEntryName)) return reinterpret_cast<WindowsEntry>(entry);
        reasons = "в нём нет точки входа";
    }
    error = "Не удалось загрузить окна программы (" + std::string(TRIGTEST_WINDOWS_MODULE) + ")" +
            (reasons.empty() ? ": файла нет рядом с программой." : ": " + reasons + ".") +
            " Переустановите программу.";
    return nullptr;
}

void reportStartFailure(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace trigtest
