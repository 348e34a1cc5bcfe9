/*
 * Turns failed opens into StoreError, refuses links ahead of a rename, and settles which folder
 * each store file lives in. reachesStore builds on that last part to judge whether a write would
 * land among the store's files. It looks paths up without holding anything open, so its answer
 * describes only the moment of the call.
 */
#include "store/pathSafety.h"

#include <system_error>
#include <vector>

#include "common/utf8Path.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace pathSafety {

StoreError openFailure(const std::string& name, const platform::FsError& error) {
    using platform::FsCode;
    using Kind = StoreError::Kind;
    if (error.code == FsCode::NotFound) return StoreError(Kind::Missing, name, "");
    if (error.code == FsCode::NotRegular) return StoreError(Kind::Unusable, name, error.reason);
    return StoreError(Kind::Open, name, error.code == FsCode::Link ? symlinkReason : error.reason);
}

void refuseLink(const std::filesystem::path& path, const std::string& name) {
    // A missing path is no link, so a first write passes.
    if (platform::isLink(path)) throw StoreError(StoreError::Kind::Rename, name, symlinkReason);
}

}  // namespace pathSafety

const std::filesystem::path& RecordStore::seatDirectory() const {
    // With no seat folder set, both roles fall to m_directory.
    return m_seatDirectory.empty() ? m_directory : m_seatDirectory;
}

std::filesystem::path RecordStore::pathOf(std::string_view file) const {
    return (file == files::currentUser ? seatDirectory() : m_directory) / file;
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
        // Comparing the parent catches names not created yet.
        if (fs::equivalent(real.parent_path(), storeFolder, ec) && !ec) return true;
    }
    platform::FileIdentity written;
    // FsError is true on failure: a target that cannot be identified matches no store file.
    if (platform::identify(real, written)) return false;
    std::vector<fs::path> storeFiles{m_directory / lockFileName};
    for (const char* file : files::all) storeFiles.push_back(pathOf(file));
    for (const fs::path& file : storeFiles) {
        platform::FileIdentity identity;
        // Equal device and inode expose a hard link kept in another folder; absent store files are
        // skipped.
        if (!platform::identify(file, identity) && identity == written) return true;
    }
    return false;
}

}  // namespace trigtest
