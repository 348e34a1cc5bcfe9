#include "app/storeChoice.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/utf8Path.h"
#include "remote/serviceAddress.h"
#include "store/StoreError.h"
#include "store/platform/fileSystem.h"
#include "store/storeDirectory.h"

namespace trigtest {

namespace {

std::optional<std::string> environmentText(const char* name) {
    // Qt reads it wide on Windows, where getenv would give the ANSI code page.
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

std::optional<std::string> environmentStoreFolder() { return environmentText("TRIGTEST_STORE"); }

// The chosen folder as messages should name it: absolute, so an administrator sees which.
StoreChoice absoluteChoice(StoreChoice choice) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(choice.directory, ec);
    if (!ec) choice.directory = absolute;
    return choice;
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Which settings file the value came from, and whether it is the user's own. QSettings does
// not say, so the files are asked one by one in the order it reads them: the user's, then the
// system-wide ones (each folder of XDG_CONFIG_DIRS), the program's own file before the shared
// trigtest.conf.
std::pair<QString, bool> settingsFileHolding(const QString& key, const QVariant& value, bool systemOnly) {
    std::vector<std::unique_ptr<QSettings>> files;
    const auto scoped = [&](QSettings::Scope scope, const QString& application) {
        auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, "trigtest", application);
        settings->setFallbacksEnabled(false);
        files.push_back(std::move(settings));
    };
    std::size_t userFiles = 0;
    if (!systemOnly) {
        scoped(QSettings::UserScope, "trigtest");
        scoped(QSettings::UserScope, QString());
        userFiles = files.size();
    }
    scoped(QSettings::SystemScope, "trigtest");
    scoped(QSettings::SystemScope, QString());
    const QStringList systemFolders = qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts);
    for (const QString& name : {QString("trigtest/trigtest.conf"), QString("trigtest.conf")}) {
        for (const QString& folder : systemFolders)
            files.push_back(
                std::make_unique<QSettings>(QDir(folder).filePath(name), QSettings::NativeFormat));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i]->value(key) == value) return {files[i]->fileName(), i < userFiles};
    }
    return {files.front()->fileName(), userFiles > 0};
}

std::optional<SettingsFolder> groupSetting(const QString& key, bool systemOnly) {
    const QSettings settings(QSettings::NativeFormat, systemOnly ? QSettings::SystemScope : QSettings::UserScope,
                             "trigtest", "trigtest");
    const QVariant value = settings.value(key);
    if (!value.isValid()) return std::nullopt;
    // An unquoted comma makes the INI reader split the value into a list.
    const QString text =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
    const auto [file, usersOwn] = settingsFileHolding(key, value, systemOnly);
    return SettingsFolder{text.toStdString(), file.toStdString(), usersOwn};
}

std::optional<SettingsFolder> storeSetting(const char* name, bool systemOnly) {
    return groupSetting(QString("store/") + name, systemOnly);
}

// A CA file named by the settings: "~/" is the user's home, and a relative path, which would
// mean another file wherever the program starts, is refused.
std::string settingsCaPath(const SettingsFolder& setting) {
    const std::string& file = setting.folder;
    if (file.starts_with("~/"))
        return utf8Of(pathFromUtf8(QDir::homePath().toStdString()) / pathFromUtf8(file.substr(2)));
    if (pathFromUtf8(file).is_absolute()) return file;
    throw StoreChoiceError("В файле настроек «" + setting.file + "» ключ ca группы [store] задаёт " +
                           "относительный путь «" + file +
                           "». Укажите полный путь к файлу корневого сертификата или путь от домашней папки, "
                           "начиная его с ~/.");
}

std::string absoluteText(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(path), ec);
    return ec ? path : utf8Of(absolute);
}

// The CA by the same order as the store: the first place that names one.
void chooseCa(ServerChoice& choice, const StartOptions& options, ServerRole role) {
    if (options.storeCa && !options.storeCa->isEmpty()) {
        choice.ca = absoluteText(options.storeCa->toStdString());
        choice.caSource = StoreSource::Option;
        return;
    }
    if (const std::optional<std::string> environment = environmentText("TRIGTEST_STORE_CA");
        environment && !environment->empty()) {
        choice.ca = absoluteText(*environment);
        choice.caSource = StoreSource::Environment;
        if (role != ServerRole::Teacher) return;
        // As for the address: for the teacher only the machine's own certificate, or a refusal.
        if (std::optional<SettingsFolder> system = storeSetting("ca", true); system && !system->folder.empty()) {
            choice.ca = settingsCaPath(*system);
            choice.caSource = StoreSource::Settings;
            choice.caSettingsFile = system->file;
        } else {
            choice.caFromUsersSettings = true;
        }
        return;
    }
    std::optional<SettingsFolder> setting = storeSetting("ca", false);
    if (setting && setting->usersOwn && role == ServerRole::Teacher) {
        // The machine's own, if it names one; else the user's is refused.
        if (std::optional<SettingsFolder> system = storeSetting("ca", true); system && !system->folder.empty())
            setting = system;
    }
    if (!setting || setting->folder.empty()) return;
    choice.ca = settingsCaPath(*setting);
    choice.caSource = StoreSource::Settings;
    choice.caSettingsFile = setting->file;
    choice.caFromUsersSettings = setting->usersOwn;
}

// The seat's folder, made owner-only in the one call like the user's data folder around it.
std::filesystem::path seatDirectoryIn(const std::filesystem::path& userFolder, const std::string& name) {
    const std::filesystem::path seat = userFolder / name;
    const platform::FsError made = platform::makePrivateFolder(seat);
    if (!made) return seat;
    if (made.code != platform::FsCode::Exists)
        throw StoreError(StoreError::Kind::Open, utf8Of(seat), "не удалось создать папку: " + made.reason);
    bool isFolder = false;
    if (platform::folderStatus(seat, isFolder) || !isFolder)
        throw StoreError(StoreError::Kind::Open, utf8Of(seat), "это не папка, а файл");
    return seat;
}

}  // namespace

std::string seatFolderName(const QString& hostName) {
    // A host name never holds a path separator, but the name becomes one step of a path.
    QString name = hostName;
    name.replace('/', '_').replace('\\', '_');
    if (name.isEmpty() || name == "." || name == "..") name = "_";
    return name.toStdString();
}

std::optional<SettingsFolder> settingsStoreFolder() { return storeSetting("folder", false); }

std::optional<SettingsFolder> systemSettingsValue(const char* key) { return storeSetting(key, true); }

std::optional<SettingsFolder> settingsValue(const char* key) { return storeSetting(key, false); }

std::optional<SettingsFolder> settingsEntry(const char* group, const char* key) {
    return groupSetting(QString(group) + "/" + key, false);
}

std::filesystem::path settingsFolderPath(const SettingsFolder& setting, const std::filesystem::path& home) {
    const std::string& folder = setting.folder;
    if (folder.starts_with("~/")) return home / pathFromUtf8(folder.substr(2));
    const std::filesystem::path path = pathFromUtf8(folder);
    if (path.is_absolute()) return path;
    throw StoreChoiceError("В файле настроек «" + setting.file + "» ключ folder группы [store] задаёт " +
                           "относительный путь «" + folder +
                           "». Укажите полный путь к папке или путь от домашней папки, начиная его с ~/.");
}

bool namesServer(const std::string& value) { return namesAnyServer(value); }

std::optional<ServerChoice> chosenServer(const StartOptions& options, ServerRole role) {
    // The same order as for a folder: the first place that names anything decides.
    const auto given = [](const std::optional<std::string>& value) { return value && !value->empty(); };
    std::optional<ServerChoice> choice;
    std::optional<std::string> option;
    if (options.store) option = options.store->toStdString();
    if (given(option)) {
        if (!namesServer(*option)) return std::nullopt;
        choice = ServerChoice{*option, StoreSource::Option, {}, false, {}, StoreSource::Option, {}, false};
    } else if (const std::optional<std::string> environment = environmentStoreFolder(); given(environment)) {
        if (!namesServer(*environment)) return std::nullopt;
        choice = ServerChoice{*environment, StoreSource::Environment, {}, false, {}, StoreSource::Option, {}, false};
        if (role == ServerRole::Teacher) {
            // Whoever shares the PC's account may set the environment (a login script) as well as
            // a settings file: the teacher's side takes the machine's own service, or refuses.
            if (std::optional<SettingsFolder> system = systemSettingsValue("folder");
                system && namesServer(system->folder)) {
                choice = ServerChoice{system->folder, StoreSource::Settings, system->file, false,
                                      {},             StoreSource::Option,   {},           false};
            } else {
                choice->usersOwnSettings = true;
            }
        }
    } else {
        std::optional<SettingsFolder> setting = settingsStoreFolder();
        if (!setting || !namesServer(setting->folder)) return std::nullopt;
        if (setting->usersOwn && role == ServerRole::Teacher) {
            // The machine's own service, if it names one; else the user's is refused.
            if (std::optional<SettingsFolder> system = systemSettingsValue("folder");
                system && namesServer(system->folder))
                setting = system;
        }
        choice = ServerChoice{setting->folder, StoreSource::Settings, setting->file, setting->usersOwn,
                              {},              StoreSource::Option,   {},            false};
    }
    chooseCa(*choice, options, role);
    return choice;
}

ServerChoice commandLineServer(const std::string& uri, const StartOptions& options, ServerRole role) {
    ServerChoice choice{uri, StoreSource::Option, {}, false, {}, StoreSource::Option, {}, false};
    chooseCa(choice, options, role);
    return choice;
}

std::optional<std::string> serverChoiceProblem(const ServerChoice& choice, ServerRole role) {
    const ParsedServiceAddress parsed = parseServiceAddress(choice.uri);
    if (!parsed.address) return parsed.problem;
    if (role != ServerRole::Teacher) return std::nullopt;
    const std::string elsewhere =
        "Этот файл может изменить любой, кто входит в компьютер под той же учётной записью, и пароль учителя ушёл бы "
        "на чужой сервер, поэтому окно учителя и выгрузки его не читают. ";
    const std::string byEnvironment =
        "Её может задать любой, кто входит в компьютер под той же учётной записью, и пароль учителя ушёл бы на "
        "чужой сервер, поэтому окно учителя и выгрузки её не читают. ";
    if (choice.usersOwnSettings && choice.source == StoreSource::Environment)
        return "адрес сервера школы для учителя задан только переменной окружения TRIGTEST_STORE. " + byEnvironment +
               "Укажите адрес параметром --store или в общем файле настроек компьютера";
    if (choice.usersOwnSettings)
        return "адрес сервера школы для учителя задан только в файле настроек пользователя «" + choice.settingsFile +
               "». " + elsewhere + "Укажите адрес параметром --store или в общем файле настроек компьютера";
    if (choice.caFromUsersSettings && choice.caSource == StoreSource::Environment)
        return "корневой сертификат сервера школы для учителя задан только переменной окружения TRIGTEST_STORE_CA. " +
               byEnvironment + "Укажите файл параметром --store-ca или в общем файле настроек компьютера";
    if (choice.caFromUsersSettings)
        return "корневой сертификат сервера школы для учителя задан только в файле настроек пользователя «" +
               choice.caSettingsFile + "». " + elsewhere +
               "Укажите файл параметром --store-ca или в общем файле настроек компьютера";
    return std::nullopt;
}

Notice serverChoiceNotice(const ServerChoice& choice, const std::string& reason) {
    const std::string where = choice.source == StoreSource::Settings
                                  ? "задан в файле настроек «" + choice.settingsFile + "»"
                              : choice.source == StoreSource::Environment ? "задан переменной окружения TRIGTEST_STORE"
                                                                          : "задан параметром --store";
    return {"Не удалось подключиться к серверу школы (" + where + "): " + reason + ".", "Ошибка запуска"};
}

StoreChoice chosenStore(const StartOptions& options) {
    std::optional<std::string> option;
    if (options.store) option = options.store->toStdString();
    const std::optional<SettingsFolder> setting = settingsStoreFolder();
    std::optional<std::string> settingFolder;
    if (setting) settingFolder = setting->folder;
    StoreChoice choice = chooseStoreDirectory(option, environmentStoreFolder(), settingFolder, {});
    if (choice.source == StoreSource::Settings)
        choice.directory = settingsFolderPath(*setting, pathFromUtf8(QDir::homePath().toStdString()));
    // Only the default needs a home folder, so it is looked up only when nothing else names one.
    if (choice.source == StoreSource::Default) choice.directory = defaultStoreLocation();
    return absoluteChoice(choice);
}

Notice storeFolderNotice(const StoreChoice& choice, const std::string& reason) {
    return {"Не удалось открыть папку с файлами программы «" + utf8Of(choice.directory) + "» (" +
                storeSourceText(choice.source) + "): " + reason + ".",
            "Ошибка запуска"};
}

Notice defaultFolderNotice(const std::filesystem::path& folder, const std::string& reason) {
    return {"Не удалось открыть папку с файлами программы «" + utf8Of(folder) + "»: " + reason +
                ".\nАдминистратор компьютера должен дать ученикам право записывать в эту папку или "
                "перенести файлы программы в другую папку.",
            "Ошибка запуска"};
}

StoreOpening openStoreForWindows(const StoreChoice& choice, const QString& hostName) {
    StoreOpening opening;
    try {
        // The default is the user's own folder on POSIX, one every user of the PC shares on Windows.
        const bool byDefault = choice.source == StoreSource::Default;
        const std::filesystem::path folder = byDefault ? defaultStoreDirectory() : choice.directory;
        if (const auto problem = storeDirectoryProblem(folder, StoreAccess::ReadWrite)) {
            opening.refusal =
                byDefault ? defaultFolderNotice(folder, *problem) : storeFolderNotice(choice, *problem);
            return opening;
        }
        auto store = std::make_unique<RecordStore>(folder);
        const std::filesystem::path userFolder = defaultSeatDirectory();
        const bool usersOwn = sameFolder(userFolder, folder);
        // The user's own folder: its files hold password hashes and are nobody else's.
        store->setOwnerOnlyFiles(byDefault && usersOwn);
        if (!usersOwn) store->setSeatDirectory(seatDirectoryIn(userFolder, seatFolderName(hostName)));
        opening.store = std::move(store);
    } catch (const StoreError& error) {
        opening.store.reset();
        opening.refusal = Notice{QString("Не удалось открыть папку с файлами программы.\n%1")
                                     .arg(QString::fromStdString(error.what()))
                                     .toStdString(),
                                 "Ошибка запуска"};
    }
    return opening;
}

}  // namespace trigtest
