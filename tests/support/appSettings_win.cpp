/*
 * Keeps the test settings in the registry through QSettings, under the user's key and the
 * machine's. As these keys outlive the process, they are cleared on construction and again on
 * destruction. HomeFolder changes nothing here and just reports the profile's folder.
 */
#include "support/appSettings.h"

#include <QDir>

#include "common/utf8Path.h"

namespace trigtest::test {

// Empty, but it completes the type that the unique_ptr member must be able to delete; m_folders
// stays null.
struct AppSettings::Folders {};

namespace {

QSettings keyOf(QSettings::Scope scope) {
    return QSettings(QSettings::NativeFormat, scope, "trigtest", "trigtest");
}

void clear() {
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings key = keyOf(scope);
        // Removing a group name removes all keys below it, here store/folder and store/ca.
        key.remove("store");
        // The lab's choice of variants, which the start-up tests write beside the store.
        key.remove("test");
        key.sync();
    }
}

}  // namespace

AppSettings::AppSettings() { clear(); }

AppSettings::~AppSettings() { clear(); }

void AppSettings::write(QSettings::Scope scope, const std::string& folder, const std::string& ca) {
    QSettings key = keyOf(scope);
    // Clears the earlier values first, so an empty argument leaves its key absent.
    key.remove("store");
    if (!folder.empty()) key.setValue("store/folder", QString::fromStdString(folder));
    if (!ca.empty()) key.setValue("store/ca", QString::fromStdString(ca));
    // Writes the changes out now, so a program started next can read them.
    key.sync();
}

std::string AppSettings::name(QSettings::Scope scope) const { return keyOf(scope).fileName().toStdString(); }

// The registry is the machine's: nothing to pass on.
void AppSettings::passTo(QProcessEnvironment&) const {}

HomeFolder::HomeFolder(const std::filesystem::path&) : m_path(pathFromUtf8(QDir::homePath().toStdString())) {}

HomeFolder::~HomeFolder() = default;

}  // namespace trigtest::test
