#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace trigtest {

// Where the store folder was named: the command line beats the environment, which beats the
// settings file, which beats the built-in default.
enum class StoreSource { Option, Environment, Settings, Default };

struct StoreChoice {
    std::filesystem::path directory;
    StoreSource source = StoreSource::Default;

    bool operator==(const StoreChoice&) const = default;
};

// The first of the given places that names a folder; an empty value names none, so an empty
// TRIGTEST_STORE= does not hide the settings file.
StoreChoice chooseStoreDirectory(const std::optional<std::string>& option,
                                 const std::optional<std::string>& environment,
                                 const std::optional<std::string>& settings,
                                 const std::filesystem::path& defaultDirectory);

enum class StoreAccess { Read, ReadWrite };

// Why the folder cannot serve as the store (Russian, e.g. "папка не существует"); nullopt
// when it can. Looks only: nothing is created and no permission is changed.
std::optional<std::string> storeDirectoryProblem(const std::filesystem::path& directory, StoreAccess access);

// Russian phrase naming where the folder came from, for messages: "задана параметром --store".
std::string storeSourceText(StoreSource source);

}  // namespace trigtest
