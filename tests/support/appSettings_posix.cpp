/*
 * Redirects Qt's native settings to two temporary folders, one per scope, and writes the
 * configuration file there as plain text. The constructor redirects this process, while passTo
 * gives a child process the same folders through its environment. HomeFolder swaps HOME in this
 * process for its own lifetime.
 */
#include "support/appSettings.h"

#include "common/utf8Path.h"
#include "support/TempDir.h"

namespace trigtest::test {

struct AppSettings::Folders {
    TempDir user;
    TempDir system;

    const std::filesystem::path& of(QSettings::Scope scope) const {
        return scope == QSettings::UserScope ? user.path() : system.path();
    }
};

namespace {

QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(utf8Of(path)); }

}  // namespace

AppSettings::AppSettings() : m_folders(std::make_unique<Folders>()) {
    // setPath is process-wide and does not affect QSettings objects that already exist, so this
    // object must be created before the settings that should read from it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtPath(m_folders->user.path()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, qtPath(m_folders->system.path()));
}

// Defined here, where Folders is complete, because unique_ptr needs the full type to delete it.
AppSettings::~AppSettings() = default;

void AppSettings::write(QSettings::Scope scope, const std::string& folder, const std::string& ca) {
    // Qt's native format looks for organisation/application.conf below the scope's folder, hence
    // trigtest/trigtest.conf.
    const std::filesystem::path dir = m_folders->of(scope) / "trigtest";
    std::filesystem::create_directories(dir);
    std::string text = "[store]\r\n";
    if (!folder.empty()) text += "folder=" + folder + "\r\n";
    if (!ca.empty()) text += "ca=" + ca + "\r\n";
    // The file is replaced whole, so a key left empty in this call does not survive from an
    // earlier one.
    writeBytes(dir / "trigtest.conf", text);
}

std::string AppSettings::name(QSettings::Scope scope) const {
    return (m_folders->of(scope) / "trigtest" / "trigtest.conf").string();
}

void AppSettings::passTo(QProcessEnvironment& environment) const {
    environment.insert("XDG_CONFIG_HOME", qtPath(m_folders->user.path()));
    environment.insert("XDG_CONFIG_DIRS", qtPath(m_folders->system.path()));
}

// The old value is saved in the initialiser list, before the body overwrites it.
HomeFolder::HomeFolder(const std::filesystem::path& folder) : m_path(folder), m_saved(qgetenv("HOME")) {
    qputenv("HOME", QByteArray::fromStdString(folder.string()));
}

HomeFolder::~HomeFolder() { qputenv("HOME", m_saved); }

}  // namespace trigtest::test
