#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/StoreError.h"
#include "store/StoreLock.h"
#include "store/codepage.h"
#include "store/lineFormat.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

// The store's file operations, one file at a time. Every file is opened, used and
// closed within the call. Files are Windows-1251 with CR LF on disk and UTF-8 here.
// Every failure throws StoreError. The value operations are in RecordStore.cpp, the lock
// protocol in StoreLock.cpp, the line format in lineFormat.cpp, the refusal of links and
// whether a path reaches the store in pathSafety.cpp.
class RecordStore {
public:
    enum class Operation {
        EnsureFileExists,
        ReadValues,
        AppendValue,
        ReadCounter,
        ReplaceFile,
        DeleteFile,
        KeepFirstValues,
        ReplaceValue,
    };
    // Test seam: called before every operation does anything; throwing from it makes
    // that operation fail. Throwing LateCloseFailure instead lets the operation run and
    // makes the last close of its file report an error.
    using FaultHook = std::function<void(Operation, std::string_view file)>;
    struct LateCloseFailure {};

    explicit RecordStore(std::filesystem::path directory);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;
    // Only while no lock is held.
    RecordStore(RecordStore&& other) noexcept;

    const std::filesystem::path& directory() const { return m_directory; }
    std::filesystem::path pathOf(std::string_view file) const;
    void setFaultHook(FaultHook hook) { m_faultHook = std::move(hook); }

    // Where this seat keeps fam.erm (who is logged in here); the store folder itself unless set.
    // Copies of the program sharing one store folder each log in their own student.
    void setSeatDirectory(std::filesystem::path directory) {
        m_seatDirectory = std::move(directory);
        m_leftoversRemoved = false;
    }
    const std::filesystem::path& seatDirectory() const;

    // The store-wide lock, waited for up to the lock timeout; after that StoreError(Busy).
    // A lock taken while this store already holds one shares it, so an operation can call
    // another; an exclusive lock asked for inside a shared one is a programming error.
    // The first exclusive lock of a store object also removes temporaries left by an
    // interrupted replace.
    StoreLock lockShared();
    StoreLock lockExclusive();
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }
    static constexpr const char* lockFileName = "trigtest.lock";

    // Files are created for the owner and the group (a lab's shared folder) unless set: the
    // per-user default folder keeps its files to their owner.
    void setOwnerOnlyFiles(bool ownerOnly) { m_ownerOnlyFiles = ownerOnly; }

    // Far beyond what a school writes in a lifetime; a larger file or line is damage, reported
    // before it is read. Tests lower them.
    static constexpr std::uint64_t defaultFileSizeLimit = 256ULL << 20;
    static constexpr std::size_t defaultLineLimit = 64U << 10;
    void setSizeLimits(std::uint64_t fileBytes, std::size_t lineBytes) {
        m_fileSizeLimit = fileBytes;
        m_lineLimit = lineBytes;
    }

    // Removes what an interrupted replace of fam.erm left in the seat's folder. For the start of
    // a seat, while it holds the seat's lock: no other copy of this seat can be writing there.
    void removeSeatLeftovers() const;

    // False only when the file does not exist; a file that cannot be looked at throws.
    bool exists(std::string_view file) const;

    // Whether writing to the path (UTF-8) would put a file into the store or seat folder or
    // replace a store file: links and ".." resolved, a hard link to a store file counted as
    // that file. Nothing but the store may write there.
    bool reachesStore(const std::string& target) const;

    // The store's and the seat's folders and files as they are now, the lock file by the handle
    // this store holds: what a document being saved may neither go into nor replace.
    platform::ProtectedPlaces protectedPlaces() const;

    // Creates the file empty when it is missing; an existing file is left unchanged.
    void ensureFileExists(std::string_view file);

    // The first n values in order; throws ShortFile when the file holds fewer.
    std::vector<std::string> readValues(std::string_view file, std::size_t n);

    // Hands the first n values (all of them when n is nullopt) to visit, in order, without
    // copying; visit returns false to stop. Returns how many values were handed over.
    std::size_t forEachValue(std::string_view file, std::optional<std::size_t> n,
                             const std::function<bool(std::string_view)>& visit);
    // The same with the visitor called in place, not through a std::function: for the readers
    // of every line of a long file, where that call per line was a third of the reading.
    template <typename Visit>
    std::size_t forEachValueOf(std::string_view file, std::optional<std::size_t> n, Visit&& visit);

    // Appends one line, creating the file when missing. A value the format cannot hold is
    // refused before the file is touched; a failed write leaves the file as it was.
    void appendValue(std::string_view file, std::string_view text);
    void appendValue(std::string_view file, long long number);
    void appendValue(std::string_view file, const char* text) { appendValue(file, std::string_view(text)); }
    // Several lines in one write and one sync: all of them land or none.
    void appendValues(std::string_view file, const std::vector<StoreValue>& values);

    // Appends the number 0 (creating the file when missing), then returns the first value.
    long long readCounter(std::string_view file);

    // The first value read as a counter, without creating or changing anything. Throws
    // Missing for no file, ShortFile for an empty one, BadCounter when it is no whole
    // number of zero or more.
    long long readFirstNumber(std::string_view file);

    // Writes the values as the whole new content. Atomic: readers see the old file or the
    // new one, never a half-written or missing one.
    void replaceFile(std::string_view file, const std::vector<StoreValue>& values);

    // The same for a counter: written again from the records whenever it disagrees with them,
    // so it needs no sync of its own.
    void rewriteCounter(std::string_view file, long long value);

    // Removes the file; a file that is already gone is no error.
    void deleteFile(std::string_view file);

    // Drops every line after the first n (lines left by an operation that failed before it
    // was counted). A file with n lines or fewer is left untouched. Returns the number of
    // lines the file holds afterwards.
    std::size_t keepFirstValues(std::string_view file, std::size_t n);

    // How many values (lines) the file holds; 0 when it is missing.
    std::size_t countValues(std::string_view file);

    // The end of a file, read from no more than its last `bytes` bytes: how many whole lines
    // that holds (all of the file's when it is no longer than that), and the last `kept` of
    // them as values. A missing file has none.
    struct Tail {
        std::size_t lines = 0;
        std::vector<std::string> lastValues;
        bool wholeFile = true;
        std::uint64_t fileSize = 0;
    };
    Tail readTail(std::string_view file, std::size_t bytes, std::size_t kept);

    // Drops the file's last line (the tail of an operation that failed before it was done);
    // an empty file is left as it is. Reads the file's end only.
    void dropLastValue(std::string_view file);

    // Writes value in place of value number `position` (counting from 1), atomically; every
    // other line keeps its bytes. Throws ShortFile when the file holds fewer values.
    void replaceValue(std::string_view file, std::size_t position, const StoreValue& value);

    // Whether a value can be stored: nullopt when it can, else a Russian explanation.
    static std::optional<std::string> problemWith(std::string_view value);

private:
    friend class StoreLock;
    enum class LockMode { Shared, Exclusive };
    StoreLock lock(LockMode mode);
    void unlock();
    void removeLeftovers() const;
    void removeLeftoversIn(const std::filesystem::path& directory) const;

    void checkpoint(Operation op, std::string_view file) const;
    platform::FileSharing sharing() const;
    platform::File openFile(std::string_view file, platform::FileAccess access, bool create) const;
    void checkSize(const platform::File& opened, std::string_view file) const;
    // Hands each line of the file, raw, to visit, a block of whole lines at a time; checks the
    // limits, the lines' own unless `checkLines` is false (the visitor splits them and checks).
    void scanLines(std::string_view file, const std::function<bool(std::string_view block)>& visit,
                   bool checkLines = true) const;
    void scanLines(platform::File& opened, std::string_view file,
                   const std::function<bool(std::string_view block)>& visit, bool checkLines = true) const;
    [[noreturn]] void throwLineTooLong(std::string_view file) const;
    std::string readRaw(std::string_view file) const;
    void appendRaw(std::string_view file, const std::string& cp1251Line);
    void writeReplacement(std::string_view file, const std::string& cp1251Content, bool durable);

    std::filesystem::path m_directory;
    std::filesystem::path m_seatDirectory;
    FaultHook m_faultHook;
    mutable bool m_closeFails = false;
    bool m_ownerOnlyFiles = false;
    std::uint64_t m_fileSizeLimit = defaultFileSizeLimit;
    std::size_t m_lineLimit = defaultLineLimit;

    std::chrono::milliseconds m_lockTimeout{10000};
    platform::LockFile m_lockFile;
    int m_lockDepth = 0;
    bool m_withoutLockFile = false;  // a shared lock on a folder that never had a lock file
    LockMode m_lockMode = LockMode::Shared;
    bool m_leftoversRemoved = false;
};

template <typename Visit>
std::size_t RecordStore::forEachValueOf(std::string_view file, std::optional<std::size_t> n, Visit&& visit) {
    checkpoint(Operation::ReadValues, file);
    const std::size_t limit = n.value_or(static_cast<std::size_t>(-1));
    std::size_t count = 0;
    std::string converted;
    scanLines(
        file,
        [&](std::string_view block) {
            const bool ascii = lineFormat::isAscii(block);
            for (std::size_t pos = 0; count < limit && pos < block.size();) {
                const std::size_t end = lineFormat::lineEnd(block, pos);
                if (end - pos > m_lineLimit + 1) throwLineTooLong(file);
                std::string_view value = lineFormat::trimmed(block.substr(pos, end - pos));
                if (!ascii && !lineFormat::isAscii(value)) {
                    codepage::toUtf8(value, converted);
                    value = converted;
                }
                ++count;
                if (!visit(value)) return false;
                pos = end + 1;
            }
            return count < limit;
        },
        false);
    return count;
}

}  // namespace trigtest
