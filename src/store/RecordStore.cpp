#include "store/RecordStore.h"

#include <charconv>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "common/utf8Path.h"
#include "store/codepage.h"
#include "store/platform/fileSystem.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

using Kind = StoreError::Kind;

using detail::FsCode;
using detail::FsError;

constexpr const char* symlinkReason = "это символьная ссылка";

// A store file that could not be opened; a link in its place is refused as such.
StoreError openFailure(const std::string& name, const FsError& error) {
    if (error.code == FsCode::NotFound) return StoreError(Kind::Missing, name, "");
    if (error.code == FsCode::NotRegular) return StoreError(Kind::Unusable, name, error.reason);
    return StoreError(Kind::Open, name, error.code == FsCode::Link ? symlinkReason : error.reason);
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes >= (1U << 20) && bytes % (1U << 20) == 0) return std::to_string(bytes >> 20) + " МБ";
    if (bytes >= (1U << 10) && bytes % (1U << 10) == 0) return std::to_string(bytes >> 10) + " КБ";
    return std::to_string(bytes) + " байт";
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
      m_ownerOnlyFiles(other.m_ownerOnlyFiles),
      m_fileSizeLimit(other.m_fileSizeLimit),
      m_lineLimit(other.m_lineLimit),
      m_lockTimeout(other.m_lockTimeout),
      m_lockFile(std::move(other.m_lockFile)) {}

RecordStore::~RecordStore() = default;

const std::filesystem::path& RecordStore::seatDirectory() const {
    return m_seatDirectory.empty() ? m_directory : m_seatDirectory;
}

std::filesystem::path RecordStore::pathOf(std::string_view file) const {
    return (file == files::currentUser ? seatDirectory() : m_directory) / file;
}

detail::FileSharing RecordStore::sharing() const {
    return m_ownerOnlyFiles ? detail::FileSharing::OwnerOnly : detail::FileSharing::OwnerAndGroup;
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
    // A reader needs the lock file only open for reading: a store one may only read is read.
    if (m_lockFile.isOpen() && exclusive && !m_lockFile.isWritable()) m_lockFile.close();
    const auto deadline = std::chrono::steady_clock::now() + m_lockTimeout;
    auto pause = std::chrono::milliseconds(1);
    bool reopened = false;
    bool withoutLockFile = false;
    int moved = 0;
    for (;;) {
        if (!m_lockFile.isOpen()) {
            FsError error = m_lockFile.open(path, exclusive, sharing());
            if (error.code == FsCode::NotFound && !exclusive) {
                error = m_lockFile.open(path, true, sharing());
                // No copy has ever written here through the lock, and none can: read without it.
                // The reading rules leave out an unfinished tail all the same.
                if (error.code == FsCode::Denied) {
                    withoutLockFile = true;
                    break;
                }
            }
            if (error) throw openFailure(lockFileName, error);
        }
        FsError error;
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
            if (reopened) throw StoreError(Kind::Open, lockFileName, error.reason);
            reopened = true;
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_lockFile.giveUp();
            throw StoreError(Kind::Busy, lockFileName, "");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    m_withoutLockFile = withoutLockFile;
    m_lockMode = mode;
    m_lockDepth = 1;
    StoreLock held(this);
    if (exclusive) removeLeftovers();
    return held;
}

void RecordStore::unlock() {
    if (--m_lockDepth > 0) return;
    if (m_withoutLockFile) {
        m_withoutLockFile = false;
        return;
    }
    // Closing the file drops its lock too: a failed unlock must not keep the others out.
    if (!m_lockFile.unlock()) m_lockFile.close();
}

void RecordStore::removeLeftovers() const {
    removeLeftoversIn(m_directory);
    // fam.erm is replaced in the seat's own folder.
    if (!m_seatDirectory.empty() && m_seatDirectory != m_directory) removeLeftoversIn(m_seatDirectory);
}

void RecordStore::removeLeftoversIn(const std::filesystem::path& directory) const {
    // Under the exclusive lock nobody is in the middle of a replace: a temporary of a store file
    // is what a crash or power cut left behind.
    detail::removeTemporaries(directory,
                              std::vector<std::string>(std::begin(files::all), std::end(files::all)));
}

void RecordStore::removeSeatLeftovers() const {
    detail::removeTemporaries(seatDirectory(), {files::currentUser});
}

void RecordStore::checkpoint(Operation op, std::string_view file) const {
    if (m_faultHook) m_faultHook(op, file);
}

// Judged on the file the write will replace, not on the name it is given.
bool RecordStore::reachesStore(const std::string& target) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(pathFromUtf8(target), ec);
    if (ec) return false;
    const fs::path real = fs::weakly_canonical(absolute, ec);
    if (ec) return false;
    for (const fs::path& storeFolder : {m_directory, seatDirectory()}) {
        if (fs::equivalent(real.parent_path(), storeFolder, ec) && !ec) return true;
    }
    detail::FileIdentity written;
    if (detail::identify(real, written)) return false;
    std::vector<fs::path> storeFiles{m_directory / lockFileName};
    for (const char* file : files::all) storeFiles.push_back(pathOf(file));
    for (const fs::path& file : storeFiles) {
        detail::FileIdentity identity;
        if (!detail::identify(file, identity) && identity == written) return true;
    }
    return false;
}

bool RecordStore::exists(std::string_view file) const {
    const FsError error = detail::lookUp(pathOf(file));
    if (error.code == FsCode::NotFound) return false;
    if (error) throw StoreError(Kind::Open, std::string(file), error.reason);
    return true;
}

detail::File RecordStore::openFile(std::string_view file, detail::FileAccess access, bool create) const {
    FsError error;
    detail::File opened = detail::File::open(pathOf(file), access, create, sharing(), error);
    if (error) throw openFailure(std::string(file), error);
    return opened;
}

void RecordStore::checkSize(const detail::File& opened, std::string_view file) const {
    std::uint64_t size = 0;
    if (FsError error = opened.size(size)) throw StoreError(Kind::Read, std::string(file), error.reason);
    if (size > m_fileSizeLimit)
        throw StoreError(Kind::Unusable, std::string(file), "файл больше " + sizeText(m_fileSizeLimit));
}

void RecordStore::scanLines(std::string_view file, const std::function<bool(std::string_view)>& visit) const {
    detail::File opened = openFile(file, detail::FileAccess::Read, false);
    scanLines(opened, file, visit);
}

void RecordStore::scanLines(detail::File& opened, std::string_view file,
                            const std::function<bool(std::string_view)>& visit) const {
    const std::string name(file);
    checkSize(opened, file);
    const auto tooLong = [&] {
        return StoreError(Kind::Unusable, name, "в файле есть строка длиннее " + sizeText(m_lineLimit));
    };
    const auto checkLines = [&](std::string_view block) {
        for (std::size_t pos = 0; pos < block.size();) {
            const void* found = std::memchr(block.data() + pos, '\n', block.size() - pos);
            const std::size_t end =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - block.data())
                      : block.size();
            if (end - pos > m_lineLimit + 1) throw tooLong();
            pos = end + 1;
        }
    };
    std::string pending;
    std::uint64_t total = 0;
    std::vector<char> buffer(std::max<std::size_t>(65536, m_lineLimit + 2));
    for (;;) {
        std::size_t got = 0;
        if (FsError error = opened.read(buffer.data(), buffer.size(), got))
            throw StoreError(Kind::Read, name, error.reason);
        total += got;
        // The file grew past the limit while it was read.
        if (total > m_fileSizeLimit)
            throw StoreError(Kind::Unusable, name, "файл больше " + sizeText(m_fileSizeLimit));
        if (got == 0) {
            checkLines(pending);
            if (!pending.empty()) visit(pending);
            return;
        }
        pending.append(buffer.data(), got);
        const std::size_t last = pending.rfind('\n');
        if (last == std::string::npos) {
            if (pending.size() > m_lineLimit + 1) throw tooLong();
            continue;
        }
        const std::string_view whole(pending.data(), last + 1);
        checkLines(whole);
        if (!visit(whole)) return;
        pending.erase(0, last + 1);
        if (pending.size() > m_lineLimit + 1) throw tooLong();
    }
}

std::string RecordStore::readRaw(std::string_view file) const {
    std::string bytes;
    scanLines(file, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    return bytes;
}

void RecordStore::appendRaw(std::string_view file, const std::string& line) {
    const std::string name(file);
    detail::File opened = openFile(file, detail::FileAccess::Append, true);
    checkSize(opened, file);
    std::uint64_t originalSize = 0;
    if (FsError error = opened.size(originalSize)) throw StoreError(Kind::Read, name, error.reason);

    // A last line written by another program without its line end would swallow ours.
    std::string bytes = line;
    if (originalSize > 0) {
        char last = '\n';
        std::size_t got = 0;
        if (FsError error = opened.readAt(originalSize - 1, &last, 1, got))
            throw StoreError(Kind::Read, name, error.reason);
        // Nothing read: another program cut the file short just now.
        if (got == 0) throw StoreError(Kind::Read, name, "файл стал короче во время чтения");
        if (last != '\n') bytes.insert(0, "\r\n");
    }

    FsError error = opened.write(bytes);
    if (!error) error = opened.sync();
    if (error) {
        // Leave no half line behind (a full disk can take part of a write). Should the cut fail
        // too, nothing more can be done; the error below is what the caller needs to know.
        (void)opened.truncate(originalSize);
        throw StoreError(Kind::Write, name, error.reason);
    }
    if (FsError closed = opened.close()) throw StoreError(Kind::Write, name, closed.reason);
}

void RecordStore::ensureFileExists(std::string_view file) {
    checkpoint(Operation::EnsureFileExists, file);
    openFile(file, detail::FileAccess::ReadWrite, true);
}

std::size_t RecordStore::forEachValue(std::string_view file, std::optional<std::size_t> n,
                                      const std::function<bool(std::string_view)>& visit) {
    checkpoint(Operation::ReadValues, file);
    const std::size_t limit = n.value_or(static_cast<std::size_t>(-1));
    std::size_t count = 0;
    std::string converted;
    scanLines(file, [&](std::string_view block) {
        if (!isAscii(block)) {
            converted = codepage::toUtf8(block);
            block = converted;
        }
        std::size_t pos = 0;
        while (count < limit && pos < block.size()) {
            std::size_t newline = block.find('\n', pos);
            if (newline == std::string_view::npos) newline = block.size();
            ++count;
            if (!visit(trimmed(block.substr(pos, newline - pos)))) return false;
            pos = newline + 1;
        }
        return count < limit;
    });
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
    writeReplacement(file, content, true);
}

void RecordStore::rewriteCounter(std::string_view file, long long value) {
    checkpoint(Operation::ReplaceFile, file);
    writeReplacement(file, numberLine(value) + "\r\n", false);
}

void RecordStore::writeReplacement(std::string_view file, const std::string& content, bool durable) {
    const std::string name(file);
    const std::filesystem::path target = pathOf(file);
    // rename would replace a link itself, yet a link in place of a store file is somebody
    // else's arrangement: leave it alone.
    if (detail::isLink(target)) throw StoreError(Kind::Rename, name, symlinkReason);
    const FsError error = detail::replaceFile(target, content, sharing(), durable);
    if (error.code == FsCode::NotRegular) throw StoreError(Kind::Unusable, name, error.reason);
    if (error.code == FsCode::Link) throw StoreError(Kind::Rename, name, symlinkReason);
    if (error) throw StoreError(Kind::Write, name, error.reason);
}

void RecordStore::deleteFile(std::string_view file) {
    checkpoint(Operation::DeleteFile, file);
    const FsError error = detail::removeFile(pathOf(file));
    if (error.code == FsCode::NotRegular) throw StoreError(Kind::Unusable, std::string(file), error.reason);
    if (error.code == FsCode::Link) throw StoreError(Kind::Delete, std::string(file), symlinkReason);
    if (error && error.code != FsCode::NotFound)
        throw StoreError(Kind::Delete, std::string(file), error.reason);
}

std::size_t RecordStore::keepFirstValues(std::string_view file, std::size_t n) {
    checkpoint(Operation::KeepFirstValues, file);
    const std::string name(file);
    // One open file for reading and cutting, so what is cut is the file that was read.
    FsError error;
    detail::File opened =
        detail::File::open(pathOf(file), detail::FileAccess::ReadWrite, false, sharing(), error);
    FsError writeError;
    // A file that needs no cut may well be read-only.
    if (error.code == FsCode::Denied) {
        writeError = error;
        opened = detail::File::open(pathOf(file), detail::FileAccess::Read, false, sharing(), error);
    }
    if (error) throw openFailure(name, error);
    std::string bytes;
    scanLines(opened, file, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    const std::size_t cut = endOfLine(bytes, n);
    if (cut == std::string::npos) return lineCount(bytes);
    if (writeError) throw StoreError(Kind::Write, name, writeError.reason);
    if (FsError failed = opened.truncate(cut)) throw StoreError(Kind::Write, name, failed.reason);
    if (FsError failed = opened.sync()) throw StoreError(Kind::Write, name, failed.reason);
    return n;
}

std::size_t RecordStore::countValues(std::string_view file) {
    checkpoint(Operation::ReadValues, file);
    std::size_t count = 0;
    try {
        scanLines(file, [&](std::string_view block) {
            count += lineCount(block);
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() == Kind::Missing) return 0;
        throw;
    }
    return count;
}

void RecordStore::replaceValue(std::string_view file, std::size_t position, const StoreValue& value) {
    checkpoint(Operation::ReplaceValue, file);
    if (detail::isLink(pathOf(file))) throw StoreError(Kind::Rename, std::string(file), symlinkReason);
    const std::string bytes = readRaw(file);
    const std::size_t begin = position <= 1 ? 0 : endOfLine(bytes, position - 1);
    if (position == 0 || begin == std::string::npos) {
        throw StoreError(Kind::ShortFile, std::string(file), "в нём нет записи " + std::to_string(position));
    }
    std::size_t end = bytes.find('\n', begin);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string content = bytes.substr(0, begin) + encodedLine(file, value) + bytes.substr(end);
    writeReplacement(file, content, true);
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
