#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "store/platform/fileSystem.h"

namespace trigtest::platform {

namespace {

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

FsCode codeOf(int error) {
    switch (error) {
        case 0:
            return FsCode::None;
        case ENOENT:
            return FsCode::NotFound;
        case ELOOP:
            return FsCode::Link;
        case EACCES:
        case EPERM:
        case EROFS:
            return FsCode::Denied;
        case EEXIST:
            return FsCode::Exists;
        default:
            return FsCode::Other;
    }
}

FsError failure(int error) { return {codeOf(error), reasonOf(error)}; }

constexpr const char* notRegularReason = "это не обычный файл";
constexpr const char* linkReason = "это символьная ссылка";
constexpr const char* heldOpenReason = "это файл, открытый самой программой";

mode_t modeFor(FileSharing sharing) {
    switch (sharing) {
        case FileSharing::OwnerOnly:
            return 0600;
        case FileSharing::OwnerAndGroup:
            return 0660;
        case FileSharing::Document:
            break;
    }
    return 0666;
}

int accessFlags(FileAccess access) {
    switch (access) {
        case FileAccess::Read:
            return O_RDONLY;
        case FileAccess::ReadWrite:
            return O_RDWR;
        case FileAccess::Append:
            break;
    }
    return O_RDWR | O_APPEND;
}

// Opens without following a link in its place and without blocking (a FIFO with no writer,
// a device), then keeps the descriptor only for a regular file. Existing files are the usual
// case: open them first and create only on ENOENT, so that only a file made here gets its mode
// set. A few rounds cover a file deleted in between.
int openRegular(const std::filesystem::path& path, int flags, bool create, FileSharing sharing,
                FsError& error) {
    flags |= O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const mode_t mode = modeFor(sharing);
    int fd = -1;
    for (int round = 0; round < 8 && fd < 0;) {
        fd = ::open(path.c_str(), flags);
        if (fd >= 0) break;
        if (errno == EINTR) continue;
        if (errno != ENOENT || !create) {
            const int cause = errno;
            error = failure(cause);
            if (cause == ELOOP) error.reason = linkReason;
            // A folder opened for writing, a socket.
            if (cause == EISDIR || cause == ENXIO) error = {FsCode::NotRegular, notRegularReason};
            return -1;
        }
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            // The umask would take the group's bits away.
            if (sharing != FileSharing::Document && ::fchmod(fd, mode) != 0) {
                // A share that keeps its own permissions; the file works all the same.
            }
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) {
            error = failure(errno);
            return -1;
        }
        ++round;
    }
    if (fd < 0) {
        error = failure(EAGAIN);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = failure(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error = {FsCode::NotRegular, notRegularReason};
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        error = failure(errno);
        ::close(fd);
        return -1;
    }
    error = {};
    return fd;
}

FsError writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        // No progress and no error would loop for ever.
        if (written == 0) return failure(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

FsError syncData(int fd) {
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) return failure(errno);
    }
    return {};
}

}  // namespace

File::~File() {
    if (m_handle != -1) ::close(fdOf(m_handle));
}

File::File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_handle != -1) ::close(fdOf(m_handle));
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

File File::open(const std::filesystem::path& path, FileAccess access, bool create, FileSharing sharing,
                FsError& error) {
    const int fd = openRegular(path, accessFlags(access), create, sharing, error);
    return fd < 0 ? File() : File(fd);
}

FsError File::size(std::uint64_t& bytes) const {
    struct stat info {};
    if (::fstat(fdOf(m_handle), &info) != 0) return failure(errno);
    bytes = static_cast<std::uint64_t>(info.st_size);
    return {};
}

FsError File::read(char* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t count = ::read(fdOf(m_handle), buffer, size);
        if (count >= 0) {
            got = static_cast<std::size_t>(count);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
}

FsError File::readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t count = ::pread(fdOf(m_handle), buffer, size, static_cast<off_t>(offset));
        if (count >= 0) {
            got = static_cast<std::size_t>(count);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
}

FsError File::write(std::string_view bytes) { return writeAll(fdOf(m_handle), bytes); }

FsError File::sync() { return syncData(fdOf(m_handle)); }

FsError File::truncate(std::uint64_t size) {
    if (::ftruncate(fdOf(m_handle), static_cast<off_t>(size)) != 0) return failure(errno);
    return {};
}

FsError File::close() {
    // Never retried: after EINTR the descriptor is gone all the same on Linux.
    const int result = ::close(fdOf(std::exchange(m_handle, -1)));
    return result == 0 ? FsError{} : failure(errno);
}

FsError lookUp(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return {};
    return failure(errno);
}

bool isLink(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

FsError replaceFile(const std::filesystem::path& target, std::string_view content, FileSharing sharing,
                    bool durable) {
    const std::filesystem::path folder = target.parent_path();
    mode_t mode = modeFor(sharing);
    bool keepMode = false;
    // rename would replace a link or a FIFO in the target's place just as well: only a regular
    // file is replaced.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) return {FsCode::Link, linkReason};
        if (!S_ISREG(existing.st_mode)) return {FsCode::NotRegular, notRegularReason};
        // A replaced table keeps its mode; a new one gets what the umask leaves, as one a
        // spreadsheet saves.
        if (sharing == FileSharing::Document) {
            mode = existing.st_mode & 07777;
            keepMode = true;
        }
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = (folder / temporaryNameFor(target.filename().string())).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR) return failure(errno);
    }
    if (fd < 0) return failure(EEXIST);
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(error);
    };
    // The umask would take the group's bits away; a kept mode is set exactly. A store file on a
    // share that keeps its own permissions (FAT, some SMB mounts) works all the same, as a new
    // one does in openRegular; a document keeps its owner's choice of readers or is not written.
    if (sharing != FileSharing::Document || keepMode) {
        if (::fchmod(fd, mode) != 0 && sharing == FileSharing::Document) return fail(errno);
    }
    if (FsError error = writeAll(fd, content)) {
        ::close(fd);
        ::unlink(temp.c_str());
        return error;
    }
    if (durable) {
        if (FsError error = syncData(fd)) {
            ::close(fd);
            ::unlink(temp.c_str());
            return error;
        }
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return failure(error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return failure(error);
    }
    return {};
}

FsError removeFile(const std::filesystem::path& path) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) return {FsCode::Link, linkReason};
        if (!S_ISREG(existing.st_mode)) return {FsCode::NotRegular, notRegularReason};
    }
    if (::unlink(path.c_str()) == 0) return {};
    return failure(errno);
}

void removeTemporaries(const std::filesystem::path& directory, const std::vector<std::string>& names) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view found(entry->d_name);
        for (const std::string& name : names) {
            if (isTemporaryOf(found, name)) {
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
                break;
            }
        }
    }
    ::closedir(dir);
}

FsError identify(const std::filesystem::path& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return failure(errno);
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return {};
}

namespace {

bool isIn(const std::vector<FileIdentity>& identities, const FileIdentity& identity) {
    for (const FileIdentity& one : identities)
        if (one == identity) return true;
    return false;
}

FileIdentity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// /dev/fd/4, /proc/self/fd/4 and the like name whatever the program has open under that
// number at the moment of the write (the store's lock file, say), never a place for a table.
bool namesOwnDescriptor(const std::filesystem::path& absolute) {
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : absolute.lexically_normal()) parts.push_back(part.string());
    if (parts.size() >= 3 && parts[1] == "dev") {
        if (parts[2] == "fd") return true;
        return parts.size() == 3 && (parts[2] == "stdin" || parts[2] == "stdout" || parts[2] == "stderr");
    }
    if (parts.size() >= 4 && parts[1] == "proc") {
        const std::string& process = parts[2];
        if (process != "self" && process != "thread-self" && process != std::to_string(::getpid()))
            return false;
        for (std::size_t i = 3; i < parts.size(); ++i)
            if (parts[i] == "fd") return true;
    }
    return false;
}

// Whether the file is one this program holds open: reached by any name, it must not be replaced.
bool heldOpen(const FileIdentity& identity) {
    for (const char* folder : {"/proc/self/fd", "/dev/fd"}) {
        DIR* dir = ::opendir(folder);
        if (!dir) continue;
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0' || number == ::dirfd(dir)) continue;
            struct stat info {};
            if (::fstat(static_cast<int>(number), &info) == 0 && S_ISREG(info.st_mode) &&
                identityOf(info) == identity) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
        return found;
    }
    return false;
}

// The temporaries an export cut short left beside the target, in the folder held open.
void removeTemporariesAt(int folder, const std::string& name) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryOf(entry->d_name, name)) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

FsError saveDocument(const std::filesystem::path& target, std::string_view bytes,
                     const ProtectedPlaces& places, const std::function<void()>& beforeWrite) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(target, ec);
    if (ec) return failure(ec.value());
    if (namesOwnDescriptor(absolute)) return {FsCode::NotRegular, heldOpenReason};
    // A link the user made on purpose is followed here, once: the file it names is replaced.
    fs::path real = absolute;
    struct stat named {};
    if (::lstat(absolute.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        real = fs::canonical(absolute, ec);
        if (ec) return failure(ec.value());
    }
    const fs::path folderPath = fs::canonical(real.parent_path(), ec);
    if (ec) return failure(ec.value());
    const std::string name = real.filename().string();
    if (name.empty() || name == "." || name == "..") return failure(EISDIR);

#ifdef O_PATH
    constexpr int folderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
    constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
    const Descriptor folder(::open(folderPath.c_str(), folderFlags));
    if (folder.get() < 0) return errno == ELOOP ? FsError{FsCode::Link, linkReason} : failure(errno);
    struct stat folderInfo {};
    if (::fstat(folder.get(), &folderInfo) != 0) return failure(errno);
    if (!S_ISDIR(folderInfo.st_mode)) return failure(ENOTDIR);
    if (isIn(places.folders, identityOf(folderInfo)))
        return {FsCode::Protected, "это папка с файлами программы"};

    mode_t mode = modeFor(FileSharing::Document);
    bool keepMode = false;
    struct stat existing {};
    if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode)) return {FsCode::Link, linkReason};
        if (S_ISDIR(existing.st_mode)) return failure(EISDIR);
        if (!S_ISREG(existing.st_mode)) return {FsCode::NotRegular, notRegularReason};
        if (isIn(places.files, identityOf(existing))) return {FsCode::Protected, "это файл программы"};
        if (heldOpen(identityOf(existing))) return {FsCode::NotRegular, heldOpenReason};
        // A replaced document keeps its mode; a new one gets what the umask leaves, as one a
        // spreadsheet saves.
        mode = existing.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        return failure(errno);
    }
    removeTemporariesAt(folder.get(), name);
    if (beforeWrite) beforeWrite();

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporaryNameFor(name);
        fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR) return failure(errno);
    }
    if (fd < 0) return failure(EEXIST);
    const auto fail = [&](FsError error) {
        if (fd >= 0) ::close(fd);
        ::unlinkat(folder.get(), temp.c_str(), 0);
        return error;
    };
    // The owner's choice of readers is kept exactly, or nothing is written.
    if (keepMode && ::fchmod(fd, mode) != 0) return fail(failure(errno));
    if (FsError error = writeAll(fd, bytes)) return fail(error);
    const int closed = ::close(std::exchange(fd, -1));
    if (closed != 0) return fail(failure(errno));
    if (::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) return fail(failure(errno));
    return {};
}

FsError writeStandardOutput(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes); }

FsError makePrivateFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return {};
    return failure(errno);
}

FsError narrowNameOf(const std::filesystem::path& path, std::string& name) {
    name = path.native();
    return {};
}

FsError folderStatus(const std::filesystem::path& path, bool& isFolder) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return failure(errno);
    isFolder = S_ISDIR(info.st_mode);
    return {};
}

bool mayRead(const std::filesystem::path& folder) { return ::access(folder.c_str(), R_OK | X_OK) == 0; }

bool mayWrite(const std::filesystem::path& folder, bool& readOnly) {
    if (::access(folder.c_str(), W_OK) == 0) return true;
    readOnly = errno == EROFS;
    return false;
}

namespace {

struct flock range(short type, off_t start, off_t length) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    return request;
}

int setLockCommand(bool classic) {
#ifdef F_OFD_SETLK
    return classic ? F_SETLK : F_OFD_SETLK;
#else
    (void)classic;
    return F_SETLK;
#endif
}

int getLockCommand(bool classic) {
#ifdef F_OFD_GETLK
    return classic ? F_GETLK : F_OFD_GETLK;
#else
    (void)classic;
    return F_GETLK;
#endif
}

}  // namespace

FsError LockFile::open(const std::filesystem::path& path, bool writable, FileSharing sharing) {
    FsError error;
    const int fd = openRegular(path, writable ? O_RDWR : O_RDONLY, writable, sharing, error);
    if (fd < 0) return error;
    m_handle = fd;
    m_writable = writable;
    return {};
}

LockFile::Attempt LockFile::setLock(LockType type, long long start, FsError& error) {
    const short kind = type == LockType::Shared ? F_RDLCK : type == LockType::Exclusive ? F_WRLCK : F_UNLCK;
    struct flock request = range(kind, static_cast<off_t>(start), 1);
    for (;;) {
        const int command = setLockCommand(m_classicLocks);
        if (::fcntl(fdOf(m_handle), command, &request) == 0) return Attempt::Locked;
        if (errno == EINTR) continue;
        if (errno == EINVAL && command != F_SETLK) {
            // A kernel before 3.15. Classic locks belong to the process: they still keep other
            // programs out, but not another store in this one.
            m_classicLocks = true;
            continue;
        }
        if (errno == EAGAIN || errno == EACCES) return Attempt::Held;
        error = failure(errno);
        return Attempt::Failed;
    }
}

LockFile::Attempt LockFile::wouldLock(LockType type, long long start, FsError& error) {
    for (;;) {
        // The system is asked and answers with the lock in the way, if any: nothing is taken.
        struct flock request =
            range(type == LockType::Shared ? F_RDLCK : F_WRLCK, static_cast<off_t>(start), 1);
        const int command = getLockCommand(m_classicLocks);
        if (::fcntl(fdOf(m_handle), command, &request) == 0)
            return request.l_type == F_UNLCK ? Attempt::Locked : Attempt::Held;
        if (errno == EINTR) continue;
        if (errno == EINVAL && command != F_GETLK) {
            m_classicLocks = true;
            continue;
        }
        error = failure(errno);
        return Attempt::Failed;
    }
}

LockFile::Attempt LockFile::waitForTurnstile(std::chrono::milliseconds, FsError&) {
    // Readers only look at the turnstile here, so a writer that asks again at the next round
    // finds it free once the writer holding it is in; a waiting fcntl could not be given up on
    // time. (The kernel's SMB client looks by locking and unlocking on the server: there readers
    // do hold it for a moment.)
    return Attempt::Held;
}

bool LockFile::unlock() {
    struct flock request = range(F_UNLCK, 0, 0);
    m_turnstileHeld = false;
    m_waitingAsReader = false;
    // The same kind of lock as was taken: a classic unlock leaves an open file description
    // lock in place and still reports success.
    while (::fcntl(fdOf(m_handle), setLockCommand(m_classicLocks), &request) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void LockFile::close() {
    if (m_handle != -1) ::close(fdOf(m_handle));
    m_handle = -1;
    m_turnstileHeld = false;
    m_waitingAsReader = false;
}

FsError LockFile::identity(FileIdentity& identity) const {
    struct stat opened {};
    if (::fstat(fdOf(m_handle), &opened) != 0) return failure(errno);
    identity = identityOf(opened);
    return {};
}

void LockFile::removeAndClose(const std::filesystem::path& path) {
    // Removed while still held: a copy that opened it meanwhile finds it gone once it gets the lock.
    if (isOpen() && stillAt(path)) ::unlink(path.c_str());
    close();
}

bool LockFile::stillAt(const std::filesystem::path& path) const {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fdOf(m_handle), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

namespace {

// glibc's strerror_r hands back its text; the POSIX one fills the buffer and says whether it did.
[[maybe_unused]] const char* systemText(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* systemText(const char* result, const char*) { return result; }

}  // namespace

std::string reasonOf(int errorNumber) {
    // The system's own text follows the system's language, and a Russian box with an English
    // reason in it is little help to a student: every error the program can meet has its own.
    switch (errorNumber) {
        case ENOENT:
            return "нет такого файла или папки";
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case ENOSPC:
            return "на диске нет места";
        case EDQUOT:
            return "превышена дисковая квота";
        case EROFS:
            return "диск доступен только для чтения";
        case EISDIR:
            return "на этом месте находится папка";
        case ENOTDIR:
            return "путь к файлу проходит через файл, а не папку";
        case EIO:
            return "ошибка ввода-вывода";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case EBUSY:
            return "файл занят";
        case EFBIG:
            return "файл слишком большой";
        case ELOOP:
            return "в пути слишком много символьных ссылок";
        case ENAMETOOLONG:
            return "слишком длинное имя файла или путь";
        case ETXTBSY:
            return "файл занят другой программой";
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return "ресурс временно недоступен";
        case ENOLCK:
            return "папка не поддерживает блокировку файлов";
        case ESTALE:
            return "сетевая папка больше не доступна, подключите её заново";
        case EINTR:
            return "операция прервана";
        case ENOMEM:
            return "не хватает памяти";
        case EEXIST:
            return "файл уже существует";
        case ENOTEMPTY:
            return "папка не пуста";
        case EMLINK:
            return "у файла слишком много ссылок";
        case EXDEV:
            return "файлы находятся на разных дисках";
        case EINVAL:
            return "недопустимое действие для этого файла";
        case EOVERFLOW:
            return "файл слишком большой";
        case EBADF:
            return "файл закрыт или открыт не для записи";
        case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
            return "действие не поддерживается этой папкой";
        case ENOSYS:
            return "действие не поддерживается системой";
        case ETIMEDOUT:
            return "истекло время ожидания ответа";
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
            return "сеть недоступна";
        case ECONNRESET:
        case ECONNABORTED:
        case ECONNREFUSED:
            return "связь с сетевой папкой прервана";
        case ENXIO:
        case ENODEV:
            return "устройство недоступно";
        default:
            break;
    }
    char buffer[256] = {};
    const char* text = systemText(::strerror_r(errorNumber, buffer, sizeof buffer), buffer);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 32)
    // glibc makes up "Unknown error N" for a number that is no error of its own.
    if (!::strerrorname_np(errorNumber)) text = nullptr;
#endif
    if (text && *text) return text;
    return "неизвестная ошибка системы (код " + std::to_string(errorNumber) + ")";
}

std::tm localTime(std::time_t moment) {
    std::tm local{};
    ::localtime_r(&moment, &local);
    return local;
}

}  // namespace trigtest::platform
