#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The platform layer: the system calls of the store, the report and the program's start (its
// seat lock and seat folder) go through here and nowhere else. One implementation file per
// system (fileSystem_posix.cpp, fileSystem_win.cpp), chosen by the build; what is the same on
// both, the lock's turnstile rule and the temporaries' names, is in fileSystem.cpp. The one
// exception is the Windows default folders (storeDirectory_win.cpp), which ask the shell where
// the system keeps them.
namespace trigtest::platform {

// Why a file call failed, in terms the store decides on. The system's own number stays inside
// the implementation; `reason` is the Russian text for messages.
enum class FsCode {
    None,
    NotFound,    // nothing at the path
    Link,        // a symbolic link in place of the file
    NotRegular,  // a FIFO, device, socket or folder in place of the file
    Denied,      // no permission, or a read-only file system
    Exists,      // a new file's name is taken
    Protected,   // a document aimed into the store's own folders or over its files
    Other,
};

struct FsError {
    FsCode code = FsCode::None;
    std::string reason;

    explicit operator bool() const { return code != FsCode::None; }
};

// Permissions of files the store creates: the owner and the group (a lab's shared folder),
// or the owner alone (the per-user default folder). A Document (an exported table) gets what
// the user's umask leaves, and a replaced one keeps its mode.
enum class FileSharing { OwnerAndGroup, OwnerOnly, Document };

enum class FileAccess { Read, ReadWrite, Append };

// An open store file, closed when the object goes.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return m_handle != -1; }

    // Opens the file at path, never through a symbolic link in its place (FsCode::Link) and only
    // when it is a regular file (FsCode::NotRegular): nothing blocks on a FIFO or a device.
    // With `create`, a missing file is made empty with the given sharing.
    static File open(const std::filesystem::path& path, FileAccess access, bool create, FileSharing sharing,
                     FsError& error);

    FsError size(std::uint64_t& bytes) const;
    // Up to `size` bytes from the current offset; `got` is 0 at the end of the file.
    FsError read(char* buffer, std::size_t size, std::size_t& got);
    FsError readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got);
    // All of bytes (at the end for an Append file), going on after interruptions and short writes.
    FsError write(std::string_view bytes);
    // Puts the file's data on the disk.
    FsError sync();
    FsError truncate(std::uint64_t size);
    // Closing can report a late write error, so writers check it.
    FsError close();

private:
    explicit File(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle = -1;
};

// Nothing at the path: FsCode::NotFound; something there: None; else why it cannot be looked at.
FsError lookUp(const std::filesystem::path& path);
bool isLink(const std::filesystem::path& path);

// Writes content as the whole new file at target: a temporary beside it, written (and synced
// with `durable`), then renamed over it, so the file is never missing or half written.
// The temporary is gone again on every failure.
FsError replaceFile(const std::filesystem::path& target, std::string_view content, FileSharing sharing,
                    bool durable);

// Removes the file; FsCode::NotFound when nothing was there.
FsError removeFile(const std::filesystem::path& path);

// A new name for a temporary of the file `name` (".NAME.trigtest-tmp-" and six random letters,
// a name nobody types), and whether a found name is one. The same on both systems, so a store
// moved between them has its leftovers recognised on either.
std::string temporaryNameFor(std::string_view name);
bool isTemporaryOf(std::string_view found, std::string_view name);

// Removes the temporaries replaceFile leaves when cut short, of the named files in the folder.
// Only names of this program's own pattern go; everything else is left alone.
void removeTemporaries(const std::filesystem::path& directory, const std::vector<std::string>& names);

// A file's identity: equal for two names of one file (a hard link).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The open lock file and the system's lock on it. The lock belongs to the open file, not the
// process, so two stores in one process exclude each other as two programs do.
class LockFile {
public:
    enum class Attempt { Locked, Held, Failed };

    LockFile() = default;
    ~LockFile() { close(); }
    LockFile(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    LockFile& operator=(LockFile&&) = delete;

    bool isOpen() const { return m_handle != -1; }
    bool isWritable() const { return m_writable; }
    // Opens the lock file, for reading and writing when `writable` (creating it when missing),
    // else for reading only. Never through a link, only a regular file.
    FsError open(const std::filesystem::path& path, bool writable, FileSharing sharing);
    // Held while another open file holds a conflicting lock. A writer that is told Held goes on
    // holding its place, so that no new reader gets in before it; a reader that is told Held goes
    // on being counted as waiting, so that the next writer lets it in first. Either asks again,
    // or gives up. Never waits, except that a writer may wait up to `turnstileWait` for its
    // place where the system queues lock requests (Windows).
    Attempt tryLock(bool exclusive, FsError& error,
                    std::chrono::milliseconds turnstileWait = std::chrono::milliseconds(0));
    // A writer that stops waiting lets the readers in again; a reader stops holding writers back.
    void giveUp();
    bool unlock();
    void close();
    // Whether the path still names the file held open: a lock on a deleted lock file keeps
    // nobody out.
    bool stillAt(const std::filesystem::path& path) const;
    // The open file's identity, whatever its name is now.
    FsError identity(FileIdentity& identity) const;
    // Removes the lock file at path and closes it, in the order that lets a copy waiting on it
    // notice (stillAt): removed while held on POSIX, after closing on Windows, where an open lock
    // file cannot be removed.
    void removeAndClose(const std::filesystem::path& path);

private:
    // The lock file holds its locks on bytes past its end (it stays empty): byte 0 is the
    // turnstile a waiting writer holds, so that no new reader gets in while it waits; byte 1 is
    // the store's lock itself; byte 2 is held shared by every reader a writer has kept out, and
    // a writer takes no turn while it is.
    static constexpr long long turnstileByte = 0;
    static constexpr long long storeByte = 1;
    static constexpr long long readersWaitingByte = 2;
    enum class LockType { Shared, Exclusive, Unlock };
    // One byte's lock, never waiting; the system's own call.
    Attempt setLock(LockType type, long long start, FsError& error);
    // Whether a lock of this type on the byte would be granted now (Locked) or another open
    // file's lock keeps it out (Held), leaving no lock behind.
    Attempt wouldLock(LockType type, long long start, FsError& error);
    // The turnstile once it is found held: waits for it up to `wait` where the system queues
    // lock requests, else says Held.
    Attempt waitForTurnstile(std::chrono::milliseconds wait, FsError& error);
    void stopWaitingAsReader();

    std::intptr_t m_handle = -1;
    bool m_writable = false;
    bool m_classicLocks = false;  // a kernel without open file description locks
    bool m_turnstileHeld = false;
    bool m_waitingAsReader = false;  // holds the readers' byte
};

// Which file a path names, links followed.
FsError identify(const std::filesystem::path& path, FileIdentity& identity);

// Where a document may never go: into these folders, or in place of these files.
struct ProtectedPlaces {
    std::vector<FileIdentity> folders;
    std::vector<FileIdentity> files;
};

// Saves bytes as the whole content of the regular file at target (a table, a picture). A link
// at the target's name is followed once, to the file it names. From then on nothing is looked
// up by path again: the target's folder is opened once without following a link, judged by
// that handle (FsCode::Protected for a protected folder or an existing protected file), and the
// temporary is made, written and renamed over the target relative to it, so no folder or link
// swapped in meanwhile can steer the write elsewhere. Anything but a regular file at the target
// (a folder, a FIFO, a device, a descriptor of the program, a file the program holds open) is
// refused. `beforeWrite` runs between the judgement and the write (a test seam).
FsError saveDocument(const std::filesystem::path& target, std::string_view bytes,
                     const ProtectedPlaces& places, const std::function<void()>& beforeWrite = {});

FsError writeStandardOutput(std::string_view bytes);

// Makes the folder for its owner alone in one call, so there is no moment when others may look
// in; FsCode::Exists when something is there already.
FsError makePrivateFolder(const std::filesystem::path& path);
// The name a C library's fopen and open take for an existing path: the path's own bytes on
// POSIX; on Windows, where they read names in the ANSI code page, the path's short form in that
// code page, FsCode::Other when even that has a letter the code page lacks.
FsError narrowNameOf(const std::filesystem::path& path, std::string& name);
// Whether something is at the path and is a folder.
FsError folderStatus(const std::filesystem::path& path, bool& isFolder);
// Asks the file system itself (ACLs and read-only mounts count): may this user list the folder,
// and write to it? `readOnly` tells a read-only file system from a missing permission.
bool mayRead(const std::filesystem::path& folder);
bool mayWrite(const std::filesystem::path& folder, bool& readOnly);

// Russian text of a system error number of this system; for a number it has no text of its own,
// the system's text for it.
std::string reasonOf(int systemError);

// The broken-down local time of a moment: the clock's one system call.
std::tm localTime(std::time_t moment);

}  // namespace trigtest::platform
