#pragma once

#include <QProcessEnvironment>
#include <QSettings>
#include <filesystem>
#include <memory>
#include <string>

namespace trigtest::test {

// The settings an administrator writes (the store's folder), in places only this test reads:
// files in folders of the test's own on POSIX, which this process and the programs it starts
// are pointed at; on Windows the registry, the user's key and the machine's, cleared before
// and after (the tests that use it take turns: see tests/app).
class AppSettings {
public:
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The store's folder, as an administrator names it, and the root certificate of a school
    // service's when `ca` is not empty.
    void write(QSettings::Scope scope, const std::string& folder, const std::string& ca = {});
    // What messages call the place the folder was named in.
    std::string name(QSettings::Scope scope) const;
    // Makes a program started with this environment read these settings and no others.
    void passTo(QProcessEnvironment& environment) const;

private:
    struct Folders;
    std::unique_ptr<Folders> m_folders;
};

// The home folder the program's "~/" means, for as long as this lives: `folder` where the
// environment chooses it (POSIX's HOME), else the profile's own whatever the environment says.
class HomeFolder {
public:
    explicit HomeFolder(const std::filesystem::path& folder);
    ~HomeFolder();
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    QByteArray m_saved;
};

}  // namespace trigtest::test
