#include "report/saveFile.h"

#include <system_error>

#include "common/utf8Path.h"
#include "store/StoreError.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

std::optional<std::string> writeToStandardOutput(std::string_view bytes) {
    if (const detail::FsError error = detail::writeStandardOutput(bytes)) return error.reason;
    return std::nullopt;
}

std::optional<std::string> saveFile(const std::filesystem::path& target, std::string_view bytes) {
    namespace fs = std::filesystem;
    bool isFolder = false;
    const bool exists = !detail::folderStatus(target, isFolder);
    if (exists && isFolder) return "на этом месте находится папка";
    if (exists && detail::isSpecialFile(target)) {
        if (const detail::FsError error = detail::writeInPlace(target, bytes)) return error.reason;
        return std::nullopt;
    }

    // Replace what a link points to, not the link itself.
    std::error_code ec;
    const fs::path real = exists ? fs::canonical(target, ec) : fs::absolute(target, ec);
    if (ec) return systemReason(ec.value());
    // An export cut short (killed, a power cut) left its temporary here: the next one takes it away.
    detail::removeTemporaries(real.parent_path(), {utf8Of(real.filename())});
    // A table is written again at the next export: it needs no sync of its own.
    if (const detail::FsError error = detail::replaceFile(real, bytes, detail::FileSharing::Document, false))
        return error.reason;
    return std::nullopt;
}

}  // namespace trigtest
