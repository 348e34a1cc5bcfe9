#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/startOptions.h"
#include "common/Notice.h"
#include "store/RecordStore.h"
#include "store/storeLocation.h"

namespace trigtest {

// The key "folder" of group "store" in the settings (trigtest/trigtest.conf: the user's, then
// the system-wide one each lab PC shares, e.g. /etc/xdg/trigtest/trigtest.conf).
std::optional<std::string> settingsStoreFolder();

// The store folder for these options: --store, TRIGTEST_STORE, the settings, the default.
// Creates nothing. Throws StoreError when the choice cannot be made.
StoreChoice chosenStore(const StartOptions& options);

// The start-up notice for a store folder that cannot be used.
Notice storeFolderNotice(const StoreChoice& choice, const std::string& reason);

// The start-up notice for a default folder that cannot be used: an older installation's
// folder students may not write to is for an administrator to open or empty.
Notice defaultFolderNotice(const std::filesystem::path& folder, const std::string& reason);

// Either the store or what to tell the user instead.
struct StoreOpening {
    std::unique_ptr<RecordStore> store;
    std::optional<Notice> refusal;
};

// The store the windows work on. A folder named by the lab keeps the students' records
// shared while each seat keeps its own login in the user's data folder. Nothing is created
// in a named folder and no permission of it is changed.
StoreOpening openStoreForWindows(const StoreChoice& choice);

}  // namespace trigtest
