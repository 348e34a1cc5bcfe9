#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/RecordStore.h"

namespace trigtest {

// Where a save stands when the test seam is called: the path has been judged, then the folder
// held open has been judged and the write is next.
enum class SaveStep { Checked, Writing };
using SaveHook = std::function<void(SaveStep)>;

struct SaveResult {
    enum class Status { Saved, IntoStore, Failed };
    Status status = Status::Saved;
    std::string reason;  // Russian, for Failed

    bool saved() const { return status == Status::Saved; }
};

// Writes bytes as the whole content of the regular file at target, in one step: a failed write
// leaves the old content, never a half file. Never into the store's or the seat's folder, over
// a store file or over a file the program holds open (IntoStore), judged by the folder and the
// file the write actually goes to. Anything but a regular file at target is refused.
SaveResult saveOutsideStore(const RecordStore& store, const std::filesystem::path& target,
                            std::string_view bytes, const SaveHook& hook = {});

// The same for a store with no folder here (a school server): only the target's own rules hold,
// so a device name, a folder or a FIFO is still refused.
SaveResult saveRegularFile(const std::filesystem::path& target, std::string_view bytes, const SaveHook& hook = {});

// Writes bytes to standard output; the Russian reason on failure.
std::optional<std::string> writeToStandardOutput(std::string_view bytes);

}  // namespace trigtest
