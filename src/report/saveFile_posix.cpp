/*
 * Saves bytes through POSIX calls. saveFile writes a regular file by way of a temporary one that
 * is renamed over the target, so the old content stays until the new is complete; other existing
 * targets, folders aside, are written in place. Failures come back as the text of the system
 * error.
 */
#include "report/saveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "store/StoreError.h"
#include "store/writeAll.h"

namespace trigtest {

namespace {

std::optional<std::string> writeInPlace(const std::filesystem::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return systemReason(errno);
    const int error = writeAll(fd, bytes);
    // close runs whether or not the write failed, and a write error is reported ahead of a close
    // error.
    if (::close(fd) != 0 && error == 0) return systemReason(errno);
    if (error != 0) return systemReason(error);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> writeToDescriptor(int fd, std::string_view bytes) {
    if (const int error = writeAll(fd, bytes)) return systemReason(error);
    return std::nullopt;
}

std::optional<std::string> saveFile(const std::filesystem::path& target, std::string_view bytes) {
    namespace fs = std::filesystem;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return systemReason(EISDIR);
    if (exists && !S_ISREG(info.st_mode)) return writeInPlace(target, bytes);

    // Replace what a link points to, not the link itself.
    std::error_code ec;
    const fs::path real = exists ? fs::canonical(target, ec) : fs::absolute(target, ec);
    if (ec) return systemReason(ec.value());

    // The kernel applies the umask to a file created here, as to one a spreadsheet saves;
    // a replaced file keeps its mode.
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    std::random_device random;
    std::string temp;
    int fd = -1;
    // O_EXCL makes open fail on a name already taken, and only that failure draws a new random
    // name, up to 16 times.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp =
            (real.parent_path() / ("." + real.filename().string() + "." + std::to_string(random()))).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return systemReason(errno);
    }
    if (fd < 0) return systemReason(EEXIST);

    // The error arrives by value, so unlink changing errno cannot alter the reason reported.
    const auto fail = [&](int error) -> std::optional<std::string> {
        ::unlink(temp.c_str());
        return systemReason(error);
    };
    // The umask may have cleared bits when the file was created; fchmod puts back the exact mode
    // of the file being replaced.
    if (exists && ::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    int error = writeAll(fd, bytes);
    // The data is flushed before the rename, so the target's name does not pass to content still
    // waiting to be written.
    if (error == 0 && ::fdatasync(fd) != 0) error = errno;
    if (error != 0) {
        ::close(fd);
        return fail(error);
    }
    if (::close(fd) != 0) return fail(errno);
    // The temporary file lies in the target's own folder, which lets rename swap it in as one
    // step.
    if (::rename(temp.c_str(), real.c_str()) != 0) return fail(errno);
    return std::nullopt;
}

}  // namespace trigtest
