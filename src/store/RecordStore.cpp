/*
 * Keeps values in text files, one to a line. Whole files are read through scanLines, which hands a
 * visitor blocks of whole lines and holds to the file and line limits; work at a file's end uses
 * readRange. Writing takes one of three ways: appendRaw adds to the end and tries to undo a failed
 * write, writeReplacement swaps in new content, and keepFirstValues and dropLastValue cut the file
 * short. Operations that change a file pass checkpoint first, where a hook can make them fail.
 * Platform errors leave as StoreError with the file's name.
 */
#include "store/RecordStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "store/codepage.h"
#include "store/lineFormat.h"
#include "store/pathSafety.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

namespace {


using Kind = StoreError::Kind;

using lineFormat::encodedLine;
using lineFormat::encodedText;
using lineFormat::numberText;
using pathSafety::openFailure;
using pathSafety::symlinkReason;
using platform::FsCode;
using platform::FsError;

// Uses a larger unit just when it divides evenly, so the limit in a message is exact: 1048576
// gives 1 МБ, 65536 gives 64 КБ, and 1536 stays in bytes.
std::string sizeText(std::uint64_t bytes) {
    if (bytes >= (1U << 20) && bytes % (1U << 20) == 0) return std::to_string(bytes >> 20) + " МБ";
    if (bytes >= (1U << 10) && bytes % (1U << 10) == 0) return std::to_string(bytes >> 10) + " КБ";
    return std::to_string(bytes) + " байт";
}

StoreError lineTooLong(const std::string& name, std::size_t limit) {
    return StoreError(Kind::Unusable, name, "в файле есть строка длиннее " + sizeText(limit));
}

// Every line of a block of whole lines (the last may lack its line end) within the limit.
void checkLineLengths(std::string_view block, const std::string& name, std::size_t limit) {
    for (std::size_t pos = 0; pos < block.size();) {
        const void* found = std::memchr(block.data() + pos, '\n', block.size() - pos);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - block.data()) : block.size();
        // The length leaves out the '\n' but counts a CR, hence the 1: with a limit of 10, ten
        // characters and a CR make 11 and pass, while 12 throws.
        if (end - pos > limit + 1) throw lineTooLong(name, limit);
        pos = end + 1;
    }
}

}  // namespace

RecordStore::RecordStore(std::filesystem::path directory) : m_directory(std::move(directory)) {}

// Files and paths are moved and the plain settings copied. m_closeFails is left out, because
// checkpoint sets it afresh before an append.
RecordStore::RecordStore(RecordStore&& other) noexcept
    : m_directory(std::move(other.m_directory)),
      m_seatDirectory(std::move(other.m_seatDirectory)),
      m_faultHook(std::move(other.m_faultHook)),
      m_ownerOnlyFiles(other.m_ownerOnlyFiles),
      m_fileSizeLimit(other.m_fileSizeLimit),
      m_lineLimit(other.m_lineLimit),
      m_lockTimeout(other.m_lockTimeout),
      m_lockFile(std::move(other.m_lockFile)),
      m_leftoversRemoved(other.m_leftoversRemoved) {}

RecordStore::~RecordStore() = default;

platform::FileSharing RecordStore::sharing() const {
    return m_ownerOnlyFiles ? platform::FileSharing::OwnerOnly : platform::FileSharing::OwnerAndGroup;
}

// Gives the fault hook its chance before the operation touches the file. A LateCloseFailure is
// held back in m_closeFails for appendRaw to use at its close; another exception from the hook
// goes through to the caller and the operation does not start.
void RecordStore::checkpoint(Operation op, std::string_view file) const {
    m_closeFails = false;
    if (!m_faultHook) return;
    try {
        m_faultHook(op, file);
    } catch (const LateCloseFailure&) {
        m_closeFails = true;
    }
}

// Just NotFound means false. Another failure throws, so a file that cannot be looked up is not
// taken for a missing one.
bool RecordStore::exists(std::string_view file) const {
    const FsError error = platform::lookUp(pathOf(file));
    if (error.code == FsCode::NotFound) return false;
    if (error) throw StoreError(Kind::Open, std::string(file), error.reason);
    return true;
}

platform::File RecordStore::openFile(std::string_view file, platform::FileAccess access, bool create) const {
    FsError error;
    platform::File opened = platform::File::open(pathOf(file), access, create, sharing(), error);
    if (error) throw openFailure(std::string(file), error);
    return opened;
}

// Refuses a file over the limit before its content is read. This holds for the moment of the
// check; scanLines counts the bytes again as they arrive.
void RecordStore::checkSize(const platform::File& opened, std::string_view file) const {
    std::uint64_t size = 0;
    if (FsError error = opened.size(size)) throw StoreError(Kind::Read, std::string(file), error.reason);
    if (size > m_fileSizeLimit)
        throw StoreError(Kind::Unusable, std::string(file), "файл больше " + sizeText(m_fileSizeLimit));
}

// The visitor gets blocks of one or more whole lines, not single lines, and returns false to stop.
// The views point into a buffer that is reused, so what is needed later must be copied. Pass
// checkLines as false when the visitor checks the line lengths itself.
void RecordStore::scanLines(std::string_view file, const std::function<bool(std::string_view)>& visit,
                            bool checkLines) const {
    platform::File opened = openFile(file, platform::FileAccess::Read, false);
    scanLines(opened, file, visit, checkLines);
}

void RecordStore::scanLines(platform::File& opened, std::string_view file,
                            const std::function<bool(std::string_view)>& visit, bool checkLines) const {
    const std::string name(file);
    checkSize(opened, file);
    // A line is at most the limit and its CR.
    const std::size_t longest = m_lineLimit + 1;
    // At most `longest` bytes are carried over, so at least longest + 2 stay free for the next
    // read. A read with no room would return 0 bytes and look like the end of the file. With a
    // limit of 40000 the buffer has 80004 bytes.
    std::vector<char> buffer(std::max<std::size_t>(65536, 2 * (longest + 1)));
    std::size_t kept = 0;  // an unfinished line carried to the buffer's start
    std::uint64_t total = 0;
    for (;;) {
        std::size_t got = 0;
        if (FsError error = opened.read(buffer.data() + kept, buffer.size() - kept, got))
            throw StoreError(Kind::Read, name, error.reason);
        total += got;
        // The file grew past the limit while it was read.
        if (total > m_fileSizeLimit)
            throw StoreError(Kind::Unusable, name, "файл больше " + sizeText(m_fileSizeLimit));
        // End of file: what was carried is a last line without its line end. When nothing was
        // carried, as with an empty file, the visitor is not called.
        if (got == 0) {
            if (kept > longest) throw lineTooLong(name, m_lineLimit);
            const std::string_view last(buffer.data(), kept);
            if (checkLines) checkLineLengths(last, name, m_lineLimit);
            if (kept > 0) visit(last);
            return;
        }
        const std::size_t filled = kept + got;
        // The carried part holds no line end: look for the last one in what was just read.
        std::size_t whole = filled;
        while (whole > kept && buffer[whole - 1] != '\n') --whole;
        // No line end was read, so there is no whole line yet. Otherwise, with "ab" carried and
        // "cd\nef" read, filled is 7 and whole is 5: the visitor gets "abcd\n" and "ef" is carried
        // on.
        if (whole == kept) whole = 0;
        const std::string_view block(buffer.data(), whole);
        if (checkLines) checkLineLengths(block, name, m_lineLimit);
        if (whole > 0 && !visit(block)) return;
        kept = filled - whole;
        // Stops a line without an end before it can fill the buffer.
        if (kept > longest) throw lineTooLong(name, m_lineLimit);
        // The two ranges can overlap, which memcpy does not allow.
        std::memmove(buffer.data(), buffer.data() + whole, kept);
    }
}

// Returns the bytes as stored, with line ends and without decoding. The file size limit in
// scanLines also bounds the memory used.
std::string RecordStore::readRaw(std::string_view file) const {
    std::string bytes;
    scanLines(file, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    return bytes;
}

// Adds one or more finished lines in a single write, creating the file if needed. The size before
// the write is kept for two uses: finding the last byte, and the length to cut back to if the
// write or the sync fails.
void RecordStore::appendRaw(std::string_view file, const std::string& line) {
    const std::string name(file);
    platform::File opened = openFile(file, platform::FileAccess::Append, true);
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
        // The missing line end goes into the same write, so a cut to the original size takes it
        // back too. A file holding "12" to which "7\r\n" is added becomes "12\r\n7\r\n".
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
    // The line is on the disk once the sync succeeded: the operation is done. A close that still
    // reports an error changes nothing in the file, and calling it a failure would have the
    // student finish (or register) again and be recorded twice.
    FsError closed = opened.close();
    // The exchange also clears the flag, so an injected close failure applies to one append.
    if (std::exchange(m_closeFails, false)) closed = {FsCode::Other, "сбой при закрытии файла"};
    (void)closed;
}

// Opens for writing as well as reading, so a file that cannot be written is reported here and not
// at the first append.
void RecordStore::ensureFileExists(std::string_view file) {
    checkpoint(Operation::EnsureFileExists, file);
    openFile(file, platform::FileAccess::ReadWrite, true);
}

std::size_t RecordStore::forEachValue(std::string_view file, std::optional<std::size_t> n,
                                      const std::function<bool(std::string_view)>& visit) {
    return forEachValueOf(file, n, visit);
}

// Gives callers outside this file the error that lineTooLong makes, as that helper is local to it.
void RecordStore::throwLineTooLong(std::string_view file) const {
    throw lineTooLong(std::string(file), m_lineLimit);
}

std::vector<std::string> RecordStore::readValues(std::string_view file, std::size_t n) {
    std::vector<std::string> values;
    // The reservation is capped at 65536, since n may be far larger than the file: asking for ten
    // million values from a file of three reserves 65536 places and then throws ShortFile.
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
    appendRaw(file, numberText(number) + "\r\n");
}

// The lines go to appendRaw as one piece, so a reported write failure is undone for the whole
// group and not line by line. An empty list still creates a missing file.
void RecordStore::appendValues(std::string_view file, const std::vector<StoreValue>& values) {
    checkpoint(Operation::AppendValue, file);
    std::string lines;
    for (const StoreValue& value : values) lines += encodedLine(file, value);
    appendRaw(file, lines);
}

// This read changes the file: a line with 0 is added on each call. "5\r\n" becomes "5\r\n0\r\n"
// and still reads as 5, while a missing or empty file becomes "0\r\n" and reads as 0. It also
// means that a file which cannot be written fails here, before the caller relies on the counter.
// rewriteCounter brings the file back to one line.
long long RecordStore::readCounter(std::string_view file) {
    checkpoint(Operation::ReadCounter, file);
    // The appended 0 makes a fresh file read as 0 and lies behind an existing counter.
    appendRaw(file, numberText(0) + "\r\n");
    return readFirstNumber(file);
}

// The value is copied out because its view may not last beyond the visit. An empty file is an
// error here; readCounter avoids that case by appending first.
long long RecordStore::readFirstNumber(std::string_view file) {
    std::optional<std::string> first;
    forEachValue(file, 1, [&](std::string_view value) {
        first = std::string(value);
        return false;
    });
    if (!first) throw StoreError(Kind::ShortFile, std::string(file), "файл пуст");
    return lineFormat::parseCounter(file, *first);
}

// The content is complete before the file is touched, so an exception while encoding leaves the
// old file as it was. An empty list leaves an empty file.
void RecordStore::replaceFile(std::string_view file, const std::vector<StoreValue>& values) {
    checkpoint(Operation::ReplaceFile, file);
    std::string content;
    for (const StoreValue& value : values) content += encodedLine(file, value);
    writeReplacement(file, content, true);
}

// Replaces the whole file by one line, dropping the zeros that readCounter has added. Unlike
// replaceFile, it does not ask for a durable replacement.
void RecordStore::rewriteCounter(std::string_view file, long long value) {
    checkpoint(Operation::ReplaceFile, file);
    writeReplacement(file, numberText(value) + "\r\n", false);
}

void RecordStore::writeReplacement(std::string_view file, const std::string& content, bool durable) {
    const std::string name(file);
    const std::filesystem::path target = pathOf(file);
    // rename would replace a link itself, yet a link in place of a store file is somebody
    // else's arrangement: leave it alone.
    pathSafety::refuseLink(target, name);
    const FsError error = platform::replaceFile(target, content, sharing(), durable);
    if (error.code == FsCode::NotRegular) throw StoreError(Kind::Unusable, name, error.reason);
    // Still needed after refuseLink: the check and the replacement are separate steps, and a link
    // can appear between them.
    if (error.code == FsCode::Link) throw StoreError(Kind::Rename, name, symlinkReason);
    if (error) throw StoreError(Kind::Write, name, error.reason);
}

// A file that is already gone counts as deleted, so the call can be repeated. A link or something
// other than a regular file is reported with its own reason.
void RecordStore::deleteFile(std::string_view file) {
    checkpoint(Operation::DeleteFile, file);
    const FsError error = platform::removeFile(pathOf(file));
    if (error.code == FsCode::NotRegular) throw StoreError(Kind::Unusable, std::string(file), error.reason);
    if (error.code == FsCode::Link) throw StoreError(Kind::Delete, std::string(file), symlinkReason);
    if (error && error.code != FsCode::NotFound)
        throw StoreError(Kind::Delete, std::string(file), error.reason);
}

// Returns the number of lines the file has afterwards: n after a cut, or the actual count, which
// can be lower, when there is nothing to cut.
std::size_t RecordStore::keepFirstValues(std::string_view file, std::size_t n) {
    checkpoint(Operation::KeepFirstValues, file);
    const std::string name(file);
    // One open file for reading and cutting, so what is cut is the file that was read.
    FsError error;
    platform::File opened =
        platform::File::open(pathOf(file), platform::FileAccess::ReadWrite, false, sharing(), error);
    FsError writeError;
    // A file that needs no cut may well be read-only.
    if (error.code == FsCode::Denied) {
        // The refusal is remembered and the file opened for reading alone; this second open
        // overwrites error. writeError is thrown below if a cut turns out to be needed.
        writeError = error;
        opened = platform::File::open(pathOf(file), platform::FileAccess::Read, false, sharing(), error);
    }
    if (error) throw openFailure(name, error);
    std::string bytes;
    scanLines(opened, file, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    const std::size_t cut = lineFormat::endOfLine(bytes, n);
    if (cut == std::string::npos) return lineFormat::lineCount(bytes);
    if (writeError) throw StoreError(Kind::Write, name, writeError.reason);
    if (FsError failed = opened.truncate(cut)) throw StoreError(Kind::Write, name, failed.reason);
    if (FsError failed = opened.sync()) throw StoreError(Kind::Write, name, failed.reason);
    return n;
}

// Counts the lines without storing them. A last line without its line end counts too, so "a\r\nb"
// gives 2, and a missing file gives 0.
std::size_t RecordStore::countValues(std::string_view file) {
    checkpoint(Operation::ReadValues, file);
    std::size_t count = 0;
    try {
        const std::string name(file);
        scanLines(
            file,
            [&](std::string_view block) {
                for (std::size_t pos = 0; pos < block.size(); ++count) {
                    const void* found = std::memchr(block.data() + pos, '\n', block.size() - pos);
                    const std::size_t end =
                        found ? static_cast<std::size_t>(static_cast<const char*>(found) - block.data())
                              : block.size();
                    // The length is checked in the counting loop, which is why scanLines is called
                    // with checkLines false: the block is searched for line ends once, not twice.
                    if (end - pos > m_lineLimit + 1) throw lineTooLong(name, m_lineLimit);
                    pos = end + 1;
                }
                return true;
            },
            false);
    } catch (const StoreError& error) {
        if (error.kind() == Kind::Missing) return 0;
        throw;
    }
    return count;
}

namespace {

// Up to `size` bytes at `offset`, however many reads it takes.
std::string readRange(platform::File& opened, const std::string& name, std::uint64_t offset,
                      std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t total = 0;
    while (total < size) {
        std::size_t got = 0;
        if (FsError error = opened.readAt(offset + total, bytes.data() + total, size - total, got))
            throw StoreError(Kind::Read, name, error.reason);
        // The file ended earlier than expected. The loop has to stop here, or it would go on
        // asking for the same bytes; the result is then shorter than `size`.
        if (got == 0) break;
        total += got;
    }
    bytes.resize(total);
    return bytes;
}

}  // namespace

RecordStore::Tail RecordStore::readTail(std::string_view file, std::size_t bytes, std::size_t kept) {
    checkpoint(Operation::ReadValues, file);
    const std::string name(file);
    Tail tail;
    FsError error;
    platform::File opened =
        platform::File::open(pathOf(file), platform::FileAccess::Read, false, sharing(), error);
    if (error.code == FsCode::NotFound) return tail;
    if (error) throw openFailure(name, error);
    checkSize(opened, file);
    if (FsError failed = opened.size(tail.fileSize)) throw StoreError(Kind::Read, name, failed.reason);
    // A file of 100000 bytes and a window of 4096 start at 95904; a file no longer than the window
    // is read from 0.
    const std::uint64_t offset = tail.fileSize > bytes ? tail.fileSize - bytes : 0;
    std::string raw = readRange(opened, name, offset, static_cast<std::size_t>(tail.fileSize - offset));
    tail.wholeFile = offset == 0;
    std::string_view lines(raw);
    if (!tail.wholeFile) {
        // The window starts inside a line: that line is not whole.
        const std::size_t first = lines.find('\n');
        // A window that happens to begin exactly at a line start loses its first line too, as the
        // byte before it was not read. Without a line end in the window no lines are left, though
        // the file is not empty.
        lines = first == std::string_view::npos ? std::string_view() : lines.substr(first + 1);
    }
    // Only the last `kept` lines are kept, in a ring: the window holds thousands.
    std::vector<std::string_view> found(kept);
    for (std::size_t pos = 0; pos < lines.size();) {
        const std::size_t end = lineFormat::lineEnd(lines, pos);
        if (end - pos > m_lineLimit + 1) throw lineTooLong(name, m_lineLimit);
        if (kept > 0) found[tail.lines % kept] = lines.substr(pos, end - pos);
        ++tail.lines;
        pos = end + 1;
    }
    const std::size_t held = std::min(tail.lines, kept);
    for (std::size_t i = tail.lines - held; i < tail.lines; ++i) {
        const std::string_view value = lineFormat::trimmed(found[i % kept]);
        // ASCII text needs no conversion, and just the lines that were kept are converted.
        tail.lastValues.push_back(lineFormat::isAscii(value) ? std::string(value) : codepage::toUtf8(value));
    }
    return tail;
}

void RecordStore::dropLastValue(std::string_view file) {
    checkpoint(Operation::KeepFirstValues, file);
    const std::string name(file);
    platform::File opened = openFile(file, platform::FileAccess::ReadWrite, false);
    std::uint64_t size = 0;
    if (FsError error = opened.size(size)) throw StoreError(Kind::Read, name, error.reason);
    if (size == 0) return;
    // The last line is no longer than the limit, its line end included.
    const std::uint64_t window = std::min<std::uint64_t>(size, m_lineLimit + 2);
    const std::string end = readRange(opened, name, size - window, static_cast<std::size_t>(window));
    // Leaves out the last byte, which is normally the last line's own '\n', so that rfind finds
    // the end of the line before it.
    const std::string_view before = std::string_view(end).substr(0, end.empty() ? 0 : end.size() - 1);
    const std::size_t newline = before.rfind('\n');
    if (newline == std::string_view::npos && window < size)
        throw StoreError(Kind::Unusable, name, "в файле есть строка длиннее " + sizeText(m_lineLimit));
    // Turns a position in the window into one in the file. For "10\r\n20\r\n" size and window are
    // 8 and newline is 3, so the cut is at 4 and "10\r\n" stays. A file of a single line is cut to
    // 0 bytes but not deleted.
    const std::uint64_t cut = newline == std::string_view::npos ? 0 : size - window + newline + 1;
    if (FsError failed = opened.truncate(cut)) throw StoreError(Kind::Write, name, failed.reason);
    if (FsError failed = opened.sync()) throw StoreError(Kind::Write, name, failed.reason);
}

// Positions count from 1, and 0 is refused. The file is rewritten as a whole because the new line
// may differ in length from the old one. Links are refused before the read, so content is not
// taken through a link and then written back.
void RecordStore::replaceValue(std::string_view file, std::size_t position, const StoreValue& value) {
    checkpoint(Operation::ReplaceValue, file);
    pathSafety::refuseLink(pathOf(file), std::string(file));
    const std::string bytes = readRaw(file);
    const std::size_t begin = position <= 1 ? 0 : lineFormat::endOfLine(bytes, position - 1);
    if (position == 0 || begin == std::string::npos) {
        throw StoreError(Kind::ShortFile, std::string(file), "в нём нет записи " + std::to_string(position));
    }
    std::size_t end = bytes.find('\n', begin);
    // Takes in the old line's end, as encodedLine brings its own. For position 2 of
    // "a\r\nb\r\nc\r\n" begin is 3 and end is 6, so "a\r\n" and "c\r\n" stay around the new line.
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string content = bytes.substr(0, begin) + encodedLine(file, value) + bytes.substr(end);
    writeReplacement(file, content, true);
}

std::optional<std::string> RecordStore::problemWith(std::string_view value) {
    return lineFormat::problemWith(value);
}

}  // namespace trigtest
