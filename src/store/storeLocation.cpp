#include "store/storeLocation.h"

#include "common/utf8Path.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

StoreChoice chooseStoreDirectory(const std::optional<std::string>& option,
                                 const std::optional<std::string>& environment,
                                 const std::optional<std::string>& settings,
                                 const std::filesystem::path& defaultDirectory) {
    const auto given = [](const std::optional<std::string>& value) { return value && !value->empty(); };
    if (given(option)) return {pathFromUtf8(*option), StoreSource::Option};
    if (given(environment)) return {pathFromUtf8(*environment), StoreSource::Environment};
    if (given(settings)) return {pathFromUtf8(*settings), StoreSource::Settings};
    return {defaultDirectory, StoreSource::Default};
}

std::optional<std::string> storeDirectoryProblem(const std::filesystem::path& directory, StoreAccess access) {
    bool isFolder = false;
    if (const platform::FsError error = platform::folderStatus(directory, isFolder)) {
        if (error.code == platform::FsCode::NotFound) return "папка не существует";
        return error.reason;
    }
    if (!isFolder) return "это не папка, а файл";
    if (!platform::mayRead(directory)) return "нет права читать эту папку";
    bool readOnly = false;
    if (access == StoreAccess::ReadWrite && !platform::mayWrite(directory, readOnly)) {
        if (readOnly) return "папка доступна только для чтения";
        return "нет права записывать в эту папку";
    }
    return std::nullopt;
}

std::string storeSourceText(StoreSource source) {
    switch (source) {
        case StoreSource::Option:
            return "задана параметром --store";
        case StoreSource::Environment:
            return "задана переменной окружения TRIGTEST_STORE";
        case StoreSource::Settings:
            return "задана в файле настроек trigtest.conf";
        case StoreSource::Default:
            break;
    }
    return "папка по умолчанию";
}

}  // namespace trigtest
