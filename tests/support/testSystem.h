#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trigtest::test {

// The process's environment, changed for a test; an absent value removes the variable.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

// Local time from now on by a POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3"), or back to the
// system's with nullopt; false where the local time follows the system's settings alone
// (Windows, whose time-zone calls read no TZ).
bool useTimeZone(const std::optional<std::string>& posixRule);

// The program's arguments after its name, as UTF-8 whatever the system hands main.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// A symbolic link at `link` to the file `target`; false where the system lets this process
// make none (Windows without developer mode or the right to).
bool makeFileLink(const std::filesystem::path& target, const std::filesystem::path& link);

// A junction at `link` to the folder `target`; false where the system makes none (junctions
// are Windows' own, and wine has no reparse points).
bool makeJunction(const std::filesystem::path& target, const std::filesystem::path& link);

// A link at `link` to the folder `to`: a symbolic link on POSIX, a junction on Windows (which
// any user may make there); false where none can be made.
bool makeFolderLink(const std::filesystem::path& to, const std::filesystem::path& link);

// Wine renames nothing relative to a folder handle once that folder has moved (it answers
// STATUS_OBJECT_TYPE_MISMATCH); Windows and POSIX rename into the folder held, wherever it is now.
bool renamesInAMovedFolder();

// A FIFO, or a Unix socket bound to `path` and closed again, as a student could leave in a
// shared folder: false where the system has neither (Windows); a failure to make one throws.
bool makeFifo(const std::filesystem::path& path, unsigned mode);
bool makeSocket(const std::filesystem::path& path);
// Whether the folders hold FIFOs, sockets, devices (/dev/zero, /dev/full) and the paths of
// open descriptors (/proc/self/fd/N, /dev/fd/N): POSIX's.
bool hasSpecialFiles();
// The number of the descriptor this process has open on the file, or -1; always -1 where
// descriptors have no paths.
int descriptorOf(const std::filesystem::path& file);
// A descriptor open for reading on the file, or -1 where the system names none by a path; a
// failure to open it throws.
int openForReading(const std::filesystem::path& file);
void closeDescriptor(int descriptor);

int processId();

// Whether files and folders carry POSIX modes; Windows gives them access lists instead.
bool filesHaveModes();
// The mode bits (07777) of the entry itself, a link not followed; throws where it cannot be
// read, and on a system without modes.
unsigned fileMode(const std::filesystem::path& path);
// Sets the mode bits, or does nothing where files have no modes. Throws when refused.
void setFileMode(const std::filesystem::path& path, unsigned mode);

// The process's file mode mask for as long as this lives (nothing where files have no modes).
class Umask {
public:
    explicit Umask(unsigned mask);
    ~Umask();
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    unsigned m_saved;
};

// For what the program itself does differently on Windows (its default folders, the texts the
// system gives it); the code that differs stays in these files.
bool onWindows();

// An absolute path of this system for a POSIX one ("/mnt/lab"): Windows puts a drive before it.
std::string absolutePath(const std::string& posix);

// Line ends as the console of this system prints them.
const char* consoleLineEnd();

// Ends this process at once, as the task manager or a power cut does: no destructor runs and
// the program lets go of nothing. diedAtOnce tells, from what QProcess reports of a child
// (`crashed`: whether it ended by a signal), whether that is how the child ended.
[[noreturn]] void dieAtOnce();
bool diedAtOnce(bool crashed, int exitCode);

// Whether this process may write a file whatever its permissions say (root on POSIX; on
// Windows, wine run by root).
bool ignoresFilePermissions();

// Runs work with an ordinary user's rights and returns what it returns: in this process when
// the tests do not run as root, else in a child that has given root's rights up (to nobody),
// since root may read and write any file. Windows has no such user: the work runs here.
std::string runAsOrdinaryUser(const std::function<std::string()>& work);

}  // namespace trigtest::test
