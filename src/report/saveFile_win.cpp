/*
 * Writes a report's bytes either to an open descriptor or to a file, giving nullopt on success and
 * a reason on failure. Saving to a file fills a new temporary file in the target's folder, flushes
 * and closes it, and only then moves it over the target, so a failure while writing leaves the old
 * file as it was.
 */
#include "report/saveFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "store/StoreError.h"
#include "store/windowsReason.h"
#include "store/writeAll.h"

namespace trigtest {

namespace {

std::optional<std::string> lastReason() { return windowsReason(GetLastError()); }

std::optional<std::string> writeHandle(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so larger tables go in pieces of at most 1 GiB; after a
        // short write the loop goes on with the rest.
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return lastReason();
        if (written == 0) return windowsReason(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> writeToDescriptor(int fd, std::string_view bytes) {
    // The C runtime's text mode would turn every CR LF of the table into CR CR LF.
    _setmode(fd, _O_BINARY);
    if (const int error = writeAll(fd, bytes)) return systemReason(error);
    return std::nullopt;
}

std::optional<std::string> saveFile(const std::filesystem::path& target, std::string_view bytes) {
    namespace fs = std::filesystem;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return systemReason(EISDIR);

    // Replace what a link points to, not the link itself.
    std::error_code ec;
    const fs::path real = exists ? fs::canonical(target, ec) : fs::absolute(target, ec);
    if (ec) return systemReason(ec.value());

    std::random_device random;
    fs::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = real.parent_path() / (L"." + real.filename().wstring() + L"." + std::to_wstring(random()));
        file =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another random one; any other failure ends the search.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return lastReason();
    }
    if (file == INVALID_HANDLE_VALUE) return windowsReason(ERROR_FILE_EXISTS);

    auto problem = writeHandle(file, bytes);
    if (!problem && !FlushFileBuffers(file)) problem = lastReason();
    // Opened without sharing, the file must be closed before the move. The reason is already
    // taken, as later calls may change the last error.
    CloseHandle(file);
    if (!problem &&
        !MoveFileExW(temp.c_str(), real.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        problem = lastReason();
    if (problem) DeleteFileW(temp.c_str());
    return problem;
}

}  // namespace trigtest
