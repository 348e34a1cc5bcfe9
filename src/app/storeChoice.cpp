#include "app/storeChoice.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <filesystem>
#include <system_error>

#include "common/utf8Path.h"
#include "store/StoreError.h"
#include "store/storeDirectory.h"

namespace trigtest {

namespace {

std::optional<std::string> environmentStoreFolder() {
    // Qt reads it wide on Windows, where getenv would give the ANSI code page.
    if (!qEnvironmentVariableIsSet("TRIGTEST_STORE")) return std::nullopt;
    return qEnvironmentVariable("TRIGTEST_STORE").toStdString();
}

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

}  // namespace

std::optional<std::string> settingsStoreFolder() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "trigtest", "trigtest");
    const QVariant value = settings.value("store/folder");
    if (!value.isValid()) return std::nullopt;
    // An unquoted comma makes the INI reader split the value into a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
    return value.toString().toStdString();
}

StoreChoice chosenStore(const StartOptions& options) {
    std::optional<std::string> option;
    if (options.store) option = options.store->toStdString();
    StoreChoice choice = chooseStoreDirectory(option, environmentStoreFolder(), settingsStoreFolder(), {});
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

StoreOpening openStoreForWindows(const StoreChoice& choice) {
    StoreOpening opening;
    try {
        const bool byDefault = choice.source == StoreSource::Default;
        const std::filesystem::path folder = byDefault ? defaultStoreDirectory() : choice.directory;
        if (const auto problem = storeDirectoryProblem(folder, StoreAccess::ReadWrite)) {
            opening.refusal =
                byDefault ? defaultFolderNotice(folder, *problem) : storeFolderNotice(choice, *problem);
            return opening;
        }
        auto store = std::make_unique<RecordStore>(folder);
        // A folder every user of the PC shares: each seat keeps its own login apart.
        const std::filesystem::path seat = defaultSeatDirectory();
        if (!sameFolder(seat, folder)) store->setSeatDirectory(seat);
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
