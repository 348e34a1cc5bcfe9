#pragma once

#include <QString>
#include <QSysInfo>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/startOptions.h"
#include "common/Notice.h"
#include "store/RecordStore.h"
#include "store/storeLocation.h"

namespace trigtest {

struct SettingsFolder {
    std::string folder;  // as written
    std::string file;    // the settings file it was read from, for messages
    bool usersOwn = false;  // from the user's own settings, not the machine's
};

// The key "folder" of group "store" in the settings (trigtest/trigtest.conf: the user's, then
// the system-wide one each lab PC shares, e.g. /etc/xdg/trigtest/trigtest.conf).
std::optional<SettingsFolder> settingsStoreFolder();
// The same key, or another of group "store" ("ca"), from the machine-wide settings only.
std::optional<SettingsFolder> systemSettingsValue(const char* key);
// Another key of group "store", read as "folder" is.
std::optional<SettingsFolder> settingsValue(const char* key);
// A key of any group, read as "folder" is: the user's settings, then the system-wide ones.
std::optional<SettingsFolder> settingsEntry(const char* group, const char* key);

// A store folder that cannot be used as named (Russian, naming where it was named).
class StoreChoiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder a settings file names: "~/" at its start is the user's home. A settings file is
// read from wherever the program happens to start, so a relative path there would mean a
// different folder each time: it is refused (StoreChoiceError naming the file and the key).
std::filesystem::path settingsFolderPath(const SettingsFolder& setting, const std::filesystem::path& home);

// Whether a value of --store, TRIGTEST_STORE or the settings names the school server
// (https://…, or what is refused in its place: http://, a database connection string) rather
// than a folder.
bool namesServer(const std::string& value);

// The school service the start-up was pointed at, where, and the root certificate its own is
// checked against.
struct ServerChoice {
    std::string uri;  // as written
    StoreSource source = StoreSource::Option;
    std::string settingsFile;  // for StoreSource::Settings: the file it was read from
    bool usersOwnSettings = false;
    // The CA file (--store-ca, TRIGTEST_STORE_CA, the settings' key ca); nullopt: the
    // system's root certificates.
    std::optional<std::string> ca;
    StoreSource caSource = StoreSource::Option;
    std::string caSettingsFile;
    bool caFromUsersSettings = false;
};

// Who the connection is for. The teacher's password goes over it, so the teacher's side never
// takes the service or its CA from the environment or a user's own settings file, which a
// student who shares the PC's account could point at a server of their own.
enum class ServerRole { Seat, Teacher };

// The service named by the first of --store, TRIGTEST_STORE and the settings that names
// anything; nullopt when that one names a folder, or none does (then chosenStore decides).
// For the teacher, the machine-wide settings are looked at when the user's name a service.
// Throws StoreChoiceError for a CA file a settings file names by a relative path.
std::optional<ServerChoice> chosenServer(const StartOptions& options, ServerRole role = ServerRole::Seat);

// An address given on the command line for a command of its own (--import-store, --check-server),
// with the CA chosen as for --store.
ServerChoice commandLineServer(const std::string& uri, const StartOptions& options, ServerRole role);

// Why the choice cannot be used (Russian, to follow a colon), or nullopt: an address that is
// none, or for the teacher a service or CA named only by the user's own settings.
std::optional<std::string> serverChoiceProblem(const ServerChoice& choice, ServerRole role);

// The start-up notice for a server that cannot be used as named.
Notice serverChoiceNotice(const ServerChoice& choice, const std::string& reason);

// The store folder for these options: --store, TRIGTEST_STORE, the settings, the default.
// The option and the environment resolve against the current folder, as command lines do.
// Creates nothing. Throws StoreChoiceError or StoreError when the choice cannot be made.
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

// The folder, inside the user's data folder, that keeps this PC's login when the store is
// elsewhere: named after the host, since lab PCs often share one home folder.
std::string seatFolderName(const QString& hostName);

// The store the windows work on. A folder named by the lab keeps the students' records
// shared while each seat (this user on this PC) keeps its own login in the user's data
// folder, under seatFolderName(hostName). Nothing is created in a named folder and no
// permission of it is changed.
StoreOpening openStoreForWindows(const StoreChoice& choice,
                                 const QString& hostName = QSysInfo::machineHostName());

}  // namespace trigtest
