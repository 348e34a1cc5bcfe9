#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/RecordStore.h"
#include "store/storeLocation.h"
#include "ui/NoticePresenter.h"
#include "ui/startOptions.h"

class QApplication;
class QCoreApplication;

namespace trigtest {

// The key "folder" of group "store" in the settings (trigtest/trigtest.conf: the user's, then
// the system-wide one each lab PC shares, e.g. /etc/xdg/trigtest/trigtest.conf).
std::optional<std::string> settingsStoreFolder();

// The store folder for these options: --store, TRIGTEST_STORE, the settings, the default.
// Creates nothing.
StoreChoice chosenStore(const StartOptions& options);

// The store the windows work on. A folder named by the lab keeps the students' records
// shared while each seat keeps its own login in the user's data folder. Nothing is created
// in a named folder and no permission of it is changed. Null after presenting the start-up
// notice when the folder is unusable.
std::unique_ptr<RecordStore> openStoreForWindows(const StoreChoice& choice, NoticePresenter& presenter);

// The start-up notice for a store folder that cannot be used.
Notice storeFolderNotice(const StoreChoice& choice, const std::string& reason);

// main's two halves: without a display (help, version, export to a file) and with one.
int runWithoutWindows(QCoreApplication& app);
int runWithWindows(QApplication& app);

}  // namespace trigtest
