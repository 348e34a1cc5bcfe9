/*
 * Hands report bytes to the platform layer and turns its FsError, which tests true on failure,
 * into a SaveResult or a reason. With a store, the target is judged twice: by name before the
 * write, and by the platform against the protected places during it.
 */
#include "report/saveFile.h"

#include "common/utf8Path.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

std::optional<std::string> writeToStandardOutput(std::string_view bytes) {
    if (const platform::FsError error = platform::writeStandardOutput(bytes)) return error.reason;
    return std::nullopt;
}

SaveResult saveOutsideStore(const RecordStore& store, const std::filesystem::path& target,
                            std::string_view bytes, const SaveHook& hook) {
    using Status = SaveResult::Status;
    if (store.reachesStore(utf8Of(target))) return {Status::IntoStore, {}};
    if (hook) hook(SaveStep::Checked);
    // Taken now, after the store's own files are open: a name that reaches one of them by way of
    // an open descriptor is caught as well.
    const platform::ProtectedPlaces places = store.protectedPlaces();
    const platform::FsError error = platform::saveDocument(target, bytes, places, [&] {
        if (hook) hook(SaveStep::Writing);
    });
    if (!error) return {Status::Saved, {}};
    // The platform's own refusal gets the same status as the early check, so callers handle both
    // alike and find no reason text.
    if (error.code == platform::FsCode::Protected) return {Status::IntoStore, {}};
    return {Status::Failed, error.reason};
}

SaveResult saveRegularFile(const std::filesystem::path& target, std::string_view bytes, const SaveHook& hook) {
    using Status = SaveResult::Status;
    // With no store to protect, nothing is judged before this step and the list of protected
    // places is empty.
    if (hook) hook(SaveStep::Checked);
    const platform::FsError error = platform::saveDocument(target, bytes, {}, [&] {
        if (hook) hook(SaveStep::Writing);
    });
    if (!error) return {Status::Saved, {}};
    return {Status::Failed, error.reason};
}

}  // namespace trigtest
