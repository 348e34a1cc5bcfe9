#include "store/RecordStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "store/codepage.h"
#include "store/openStoreFile.h"
#include "store/storeFiles.h"
#include "store/writeAll.h"

namespace trigtest {

namespace {

using Kind = StoreError::Kind;

// Closes the descriptor on every path out of an operation.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closing can report a late write error, so writers check it.
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

constexpr mode_t fileMode = detail::storeFileMode;
constexpr const char* symlinkReason = "это символьная ссылка";

int syncedWrite(int fd, std::string_view bytes) {
    if (const int error = writeAll(fd, bytes)) return error;
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// The whole file from the descriptor's current offset.
std::string readAll(int fd, const std::string& name) {
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw StoreError(Kind::Read, name, systemReason(errno));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// rename would replace a link itself, yet a link in place of a store file is somebody else's
// arrangement: leave it alone.
void refuseLink(const std::filesystem::path& path, const std::string& name) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        throw StoreError(Kind::Rename, name, symlinkReason);
}

// A store file that could not be opened for writing; ELOOP there means a link in its place.
StoreError openFailure(const std::string& name, int error) {
    return StoreError(Kind::Open, name, error == ELOOP ? symlinkReason : systemReason(error));
}

constexpr const char* badSequenceReason = "значение содержит неверную последовательность байтов";

// What makes a value unstorable before the code page comes into it.
std::optional<std::string> formProblem(std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return "значение не может содержать перевод строки";
    if (value.find('\0') != std::string_view::npos) return "значение не может содержать нулевой символ";
    if (!codepage::isValidUtf8(value)) return badSequenceReason;
    return std::nullopt;
}

// A damaged file's content in a message: the first characters only, a line may be megabytes.
std::string excerpt(std::string_view utf8) {
    constexpr std::size_t shown = 40;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
        if ((static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) continue;
        if (characters++ == shown) return std::string(utf8.substr(0, pos)) + "…";
    }
    return std::string(utf8);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool isAscii(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string numberLine(long long number) {
    // One blank stands in for the sign, one follows the digits: 12 is " 12 ". Negating the
    // smallest long long would overflow, so the sign comes from to_string.
    std::string text = number < 0 ? std::string() : std::string(" ");
    text += std::to_string(number);
    text += ' ';
    return text;
}

std::string encodedText(std::string_view file, std::string_view utf8) {
    if (auto problem = formProblem(utf8)) throw StoreError(Kind::BadValue, std::string(file), *problem);
    if (isAscii(utf8)) return std::string(utf8) + "\r\n";
    const std::optional<std::string> encoded = codepage::fromUtf8(utf8);
    if (!encoded) {
        throw StoreError(Kind::BadValue, std::string(file),
                         RecordStore::problemWith(utf8).value_or(badSequenceReason));
    }
    return *encoded + "\r\n";
}

std::string encodedLine(std::string_view file, const StoreValue& value) {
    if (const auto* number = std::get_if<long long>(&value)) return numberLine(*number) + "\r\n";
    return encodedText(file, std::get<std::string>(value));
}

// Byte offset just past line n (counting from 1), or npos when the file has n lines or fewer.
std::size_t endOfLine(std::string_view bytes, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t line = 0; line < n; ++line) {
        const std::size_t newline = bytes.find('\n', pos);
        if (newline == std::string_view::npos) return std::string_view::npos;
        pos = newline + 1;
    }
    return pos < bytes.size() ? pos : std::string_view::npos;
}

std::size_t lineCount(std::string_view bytes) {
    std::size_t count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    if (!bytes.empty() && bytes.back() != '\n') ++count;
    return count;
}

}  // namespace

RecordStore::RecordStore(std::filesystem::path directory) : m_directory(std::move(directory)) {}

RecordStore::RecordStore(RecordStore&& other) noexcept
    : m_directory(std::move(other.m_directory)),
      m_seatDirectory(std::move(other.m_seatDirectory)),
      m_faultHook(std::move(other.m_faultHook)),
      m_lockTimeout(other.m_lockTimeout),
      m_lockFile(std::move(other.m_lockFile)) {}

RecordStore::~RecordStore() = default;

const std::filesystem::path& RecordStore::seatDirectory() const {
    return m_seatDirectory.empty() ? m_directory : m_seatDirectory;
}

std::filesystem::path RecordStore::pathOf(std::string_view file) const {
    return (file == files::currentUser ? seatDirectory() : m_directory) / file;
}

StoreLock::~StoreLock() {
    if (m_store) m_store->unlock();
}

StoreLock RecordStore::lockShared() { return lock(LockMode::Shared); }

StoreLock RecordStore::lockExclusive() { return lock(LockMode::Exclusive); }

StoreLock RecordStore::lock(LockMode mode) {
    if (m_lockDepth > 0) {
        if (mode == LockMode::Exclusive && m_lockMode == LockMode::Shared)
            throw std::logic_error("exclusive store lock requested inside a shared one");
        ++m_lockDepth;
        return StoreLock(this);
    }
    const std::filesystem::path path = m_directory / lockFileName;
    const bool exclusive = mode == LockMode::Exclusive;
    const auto deadline = std::chrono::steady_clock::now() + m_lockTimeout;
    auto pause = std::chrono::milliseconds(1);
    bool reopened = false;
    int moved = 0;
    for (;;) {
        if (!m_lockFile.isOpen()) {
            if (const int error = m_lockFile.open(path))
                throw StoreError(Kind::Open, lockFileName,
                                 error == ELOOP ? symlinkReason : systemReason(error));
        }
        int error = 0;
        const auto attempt = m_lockFile.tryLock(exclusive, error);
        if (attempt == detail::LockFile::Attempt::Locked) {
            // Deleted or replaced while we held it open: lock the file that is there now. Only
            // writers check, it costs two calls; a reader on a stale file at worst meets the tail
            // of a write in progress, which readers leave out anyway. A share whose file numbers
            // keep changing is trusted after a few rounds.
            if (!exclusive || m_lockFile.stillAt(path) || moved++ == 3) break;
            m_lockFile.close();
            continue;
        }
        if (attempt == detail::LockFile::Attempt::Failed) {
            m_lockFile.close();
            // A descriptor gone stale (a share that reconnected) works again once reopened.
            if (reopened) throw StoreError(Kind::Open, lockFileName, systemReason(error));
            reopened = true;
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) throw StoreError(Kind::Busy, lockFileName, "");
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    m_lockMode = mode;
    m_lockDepth = 1;
    StoreLock held(this);
    if (exclusive) removeLeftovers();
    return held;
}

void RecordStore::unlock() {
    if (--m_lockDepth > 0) return;
    // Closing the file drops its lock too: a failed unlock must not keep the others out.
    if (!m_lockFile.unlock()) m_lockFile.close();
}

void RecordStore::removeLeftovers() const {
    removeLeftoversIn(m_directory);
    // fam.erm is replaced in the seat's own folder.
    if (!m_seatDirectory.empty() && m_seatDirectory != m_directory) removeLeftoversIn(m_seatDirectory);
}

void RecordStore::removeLeftoversIn(const std::filesystem::path& directory) const {
    // Under the exclusive lock nobody is in the middle of a replace: any ".NAME.XXXXXX" of a
    // store file is what a crash or power cut left behind.
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        for (const char* file : files::all) {
            const std::size_t length = std::strlen(file);
            if (name.size() == length + 8 && name[0] == '.' && name.substr(1, length) == file &&
                name[length + 1] == '.') {
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
            }
        }
    }
    ::closedir(dir);
}

void RecordStore::checkpoint(Operation op, std::string_view file) const {
    if (m_faultHook) m_faultHook(op, file);
}

bool RecordStore::exists(std::string_view file) const {
    struct stat info {};
    return ::stat(pathOf(file).c_str(), &info) == 0;
}

std::string RecordStore::readRaw(std::string_view file) const {
    const std::string name(file);
    FileDescriptor fd(::open(pathOf(file).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        throw StoreError(error == ENOENT ? Kind::Missing : Kind::Open, name,
                         error == ENOENT ? std::string() : systemReason(error));
    }
    return readAll(fd.get(), name);
}

void RecordStore::appendRaw(std::string_view file, const std::string& line) {
    const std::string name(file);
    FileDescriptor fd(detail::openStoreFile(pathOf(file).c_str(), O_RDWR | O_APPEND, true));
    if (!fd.valid()) throw openFailure(name, errno);

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw StoreError(Kind::Read, name, systemReason(errno));
    const off_t originalSize = info.st_size;

    // A last line written by another program without its line end would swallow ours.
    std::string bytes = line;
    if (originalSize > 0) {
        char last = '\n';
        ssize_t got = 0;
        do {
            got = ::pread(fd.get(), &last, 1, originalSize - 1);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw StoreError(Kind::Read, name, systemReason(errno));
        // Nothing read sets no errno: another program cut the file short just now.
        if (got == 0) throw StoreError(Kind::Read, name, "файл стал короче во время чтения");
        if (last != '\n') bytes.insert(0, "\r\n");
    }

    if (const int error = syncedWrite(fd.get(), bytes)) {
        // Leave no half line behind (a full disk can take part of a write).
        if (::ftruncate(fd.get(), originalSize) != 0) {
            // Nothing more can be done; the error below is what the caller needs to know.
        }
        throw StoreError(Kind::Write, name, systemReason(error));
    }
    if (fd.close() != 0) throw StoreError(Kind::Write, name, systemReason(errno));
}

void RecordStore::ensureFileExists(std::string_view file) {
    checkpoint(Operation::EnsureFileExists, file);
    FileDescriptor fd(detail::openStoreFile(pathOf(file).c_str(), O_WRONLY, true));
    if (!fd.valid()) throw openFailure(std::string(file), errno);
}

std::size_t RecordStore::forEachValue(std::string_view file, std::optional<std::size_t> n,
                                      const std::function<bool(std::string_view)>& visit) {
    checkpoint(Operation::ReadValues, file);
    std::string bytes = readRaw(file);
    if (!isAscii(bytes)) bytes = codepage::toUtf8(bytes);

    const std::string_view all(bytes);
    const std::size_t limit = n.value_or(static_cast<std::size_t>(-1));
    std::size_t count = 0;
    std::size_t pos = 0;
    while (count < limit && pos < all.size()) {
        std::size_t newline = all.find('\n', pos);
        if (newline == std::string_view::npos) newline = all.size();
        ++count;
        if (!visit(trimmed(all.substr(pos, newline - pos)))) break;
        pos = newline + 1;
    }
    return count;
}

std::vector<std::string> RecordStore::readValues(std::string_view file, std::size_t n) {
    std::vector<std::string> values;
    values.reserve(std::min<std::size_t>(n, 1 << 16));
    forEachValue(file, n, [&](std::string_view value) {
        values.emplace_back(value);
        return true;
    });
    if (values.size() < n) {
        throw StoreError(Kind::ShortFile, std::string(file),
                         "в нём " + std::to_string(values.size()) + " записей вместо " + std::to_string(n));
    }
    return values;
}

void RecordStore::appendValue(std::string_view file, std::string_view text) {
    checkpoint(Operation::AppendValue, file);
    appendRaw(file, encodedText(file, text));
}

void RecordStore::appendValue(std::string_view file, long long number) {
    checkpoint(Operation::AppendValue, file);
    appendRaw(file, numberLine(number) + "\r\n");
}

void RecordStore::appendValues(std::string_view file, const std::vector<StoreValue>& values) {
    checkpoint(Operation::AppendValue, file);
    std::string lines;
    for (const StoreValue& value : values) lines += encodedLine(file, value);
    appendRaw(file, lines);
}

namespace {

long long parseCounter(std::string_view file, std::string_view value) {
    long long number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() ||
        number < 0) {
        throw StoreError(Kind::BadCounter, std::string(file),
                         "вместо числа записано «" + excerpt(value) + "»");
    }
    return number;
}

}  // namespace

long long RecordStore::readCounter(std::string_view file) {
    checkpoint(Operation::ReadCounter, file);
    // The appended 0 makes a fresh file read as 0 and lies behind an existing counter.
    appendRaw(file, numberLine(0) + "\r\n");
    return readFirstNumber(file);
}

long long RecordStore::readFirstNumber(std::string_view file) {
    std::optional<std::string> first;
    forEachValue(file, 1, [&](std::string_view value) {
        first = std::string(value);
        return false;
    });
    if (!first) throw StoreError(Kind::ShortFile, std::string(file), "файл пуст");
    return parseCounter(file, *first);
}

void RecordStore::replaceFile(std::string_view file, const std::vector<StoreValue>& values) {
    checkpoint(Operation::ReplaceFile, file);
    std::string content;
    for (const StoreValue& value : values) content += encodedLine(file, value);
    writeReplacement(file, content);
}

void RecordStore::writeReplacement(std::string_view file, const std::string& content) {
    const std::string name(file);
    // Write a sibling and rename it over the target, so the file is never missing or half written.
    const std::filesystem::path target = pathOf(file);
    refuseLink(target, name);
    std::string temp = (target.parent_path() / ("." + name + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid()) throw StoreError(Kind::Open, name, systemReason(errno));
    const auto fail = [&](Kind kind, int error) {
        ::unlink(temp.c_str());
        throw StoreError(kind, name, systemReason(error));
    };
    if (::fchmod(fd.get(), fileMode) != 0) fail(Kind::Write, errno);
    if (const int error = syncedWrite(fd.get(), content)) fail(Kind::Write, error);
    if (fd.close() != 0) fail(Kind::Write, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(Kind::Rename, errno);

    // Make the rename itself durable; a failure here loses nothing already renamed.
    FileDescriptor dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

void RecordStore::deleteFile(std::string_view file) {
    checkpoint(Operation::DeleteFile, file);
    if (::unlink(pathOf(file).c_str()) != 0 && errno != ENOENT) {
        throw StoreError(Kind::Delete, std::string(file), systemReason(errno));
    }
}

std::size_t RecordStore::keepFirstValues(std::string_view file, std::size_t n) {
    checkpoint(Operation::KeepFirstValues, file);
    const std::string name(file);
    // One descriptor for reading and cutting, so what is cut is the file that was read.
    const std::string path = pathOf(file).string();
    int opened = detail::openStoreFile(path.c_str(), O_RDWR, false);
    int writeError = 0;
    // A file that needs no cut may well be read-only.
    if (opened < 0 && (errno == EACCES || errno == EROFS)) {
        writeError = errno;
        opened = detail::openStoreFile(path.c_str(), O_RDONLY, false);
    }
    if (opened < 0 && errno == ENOENT) throw StoreError(Kind::Missing, name, "");
    if (opened < 0) throw openFailure(name, errno);
    FileDescriptor fd(opened);
    const std::string bytes = readAll(fd.get(), name);
    const std::size_t cut = endOfLine(bytes, n);
    if (cut == std::string::npos) return lineCount(bytes);
    if (writeError != 0) throw StoreError(Kind::Write, name, systemReason(writeError));
    if (::ftruncate(fd.get(), static_cast<off_t>(cut)) != 0)
        throw StoreError(Kind::Write, name, systemReason(errno));
    while (::fdatasync(fd.get()) != 0) {
        if (errno != EINTR) throw StoreError(Kind::Write, name, systemReason(errno));
    }
    return n;
}

std::size_t RecordStore::countValues(std::string_view file) {
    checkpoint(Operation::ReadValues, file);
    try {
        return lineCount(readRaw(file));
    } catch (const StoreError& error) {
        if (error.kind() == Kind::Missing) return 0;
        throw;
    }
}

void RecordStore::replaceValue(std::string_view file, std::size_t position, const StoreValue& value) {
    checkpoint(Operation::ReplaceValue, file);
    refuseLink(pathOf(file), std::string(file));
    const std::string bytes = readRaw(file);
    const std::size_t begin = position <= 1 ? 0 : endOfLine(bytes, position - 1);
    if (position == 0 || begin == std::string::npos) {
        throw StoreError(Kind::ShortFile, std::string(file), "в нём нет записи " + std::to_string(position));
    }
    std::size_t end = bytes.find('\n', begin);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string content = bytes.substr(0, begin) + encodedLine(file, value) + bytes.substr(end);
    writeReplacement(file, content);
}

std::optional<std::string> RecordStore::problemWith(std::string_view value) {
    if (auto problem = formProblem(value)) return problem;
    if (isAscii(value)) return std::nullopt;
    if (codepage::fromUtf8(value)) return std::nullopt;
    // The bytes are well formed, so a character the code page lacks is what is wrong: name it.
    for (std::size_t pos = 0; pos < value.size();) {
        const std::string_view character = value.substr(pos, codepage::utf8SequenceLength(value.substr(pos)));
        if (!codepage::fromUtf8(character))
            return "символ «" + std::string(character) + "» нельзя сохранить в кодировке Windows-1251";
        pos += character.size();
    }
    return "значение нельзя сохранить в кодировке Windows-1251";
}

}  // namespace trigtest
