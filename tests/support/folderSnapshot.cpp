/*
 * Turns a folder into a sorted map from entry name to a text describing the entry, so two states
 * can be compared with a plain map comparison. Only the folder's direct entries are listed; a
 * subfolder appears as a marker without its contents. The type is settled before anything is
 * opened, since reading a FIFO could block.
 */
#include "support/folderSnapshot.h"

#include <cstdint>

#include "common/utf8Path.h"
#include "store/RecordStore.h"
#include "support/TempDir.h"

namespace trigtest::test {

namespace {

// The limit is inclusive: 1048576 bytes are read in full, 1048577 become "<1048577 bytes>".
constexpr std::uintmax_t readLimit = 1U << 20;

std::string entryText(const std::filesystem::directory_entry& entry) {
    namespace fs = std::filesystem;
    // symlink_status does not follow links, so a link is reported as itself even when its target
    // is gone.
    const fs::file_status status = entry.symlink_status();
    switch (status.type()) {
        case fs::file_type::symlink:
            return "<link to " + utf8Of(fs::read_symlink(entry.path())) + ">";
        case fs::file_type::regular: {
            const std::uintmax_t size = fs::file_size(entry.path());
            return size > readLimit ? "<" + std::to_string(size) + " bytes>" : fileBytes(entry.path());
        }
        case fs::file_type::directory:
            return "<folder>";
        case fs::file_type::fifo:
            return "<fifo>";
        case fs::file_type::socket:
            return "<socket>";
        default:
            return "<other>";
    }
}

}  // namespace

std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& folder, LockFile lockFile) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = utf8Of(entry.path().filename());
        // Only a regular file is skipped; a link or folder bearing the lock file's name still
        // shows up.
        if (lockFile == LockFile::LeftOut && name == RecordStore::lockFileName &&
            entry.symlink_status().type() == std::filesystem::file_type::regular)
            continue;
        entries[name] = entryText(entry);
    }
    return entries;
}

}  // namespace trigtest::test
