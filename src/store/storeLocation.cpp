#include "store/storeLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/StoreError.h"

namespace trigtest {

StoreChoice chooseStoreDirectory(const std::optional<std::string>& option,
                                 const std::optional<std::string>& environment,
                                 const std::optional<std::string>& settings,
                                 const std::filesystem::path& defaultDirectory) {
    const auto given = [](const std::optional<std::string>& value) { return value && !value->empty(); };
    if (given(option)) return {*option, StoreSource::Option};
    if (given(environment)) return {*environment, StoreSource::Environment};
    if (given(settings)) return {*settings, StoreSource::Settings};
    return {defaultDirectory, StoreSource::Default};
}

std::optional<std::string> storeDirectoryProblem(const std::filesystem::path& directory, StoreAccess access) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) {
        if (errno == ENOENT) return "папка не существует";
        return systemReason(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "это не папка, а файл";
    // access() asks the file system itself, so ACLs and read-only mounts count too.
    if (::access(directory.c_str(), R_OK | X_OK) != 0) return "нет права читать эту папку";
    if (access == StoreAccess::ReadWrite && ::access(directory.c_str(), W_OK) != 0) {
        if (errno == EROFS) return "папка доступна только для чтения";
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
