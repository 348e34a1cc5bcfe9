#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/RecordStore.h"
#include "support/TempDir.h"

namespace trigtest::test {

// A store in a fresh folder of its own, removed again afterwards.
class TempStore {
public:
    RecordStore& store() { return m_store; }

    // Raw bytes on disk, as another program would see them.
    void write(std::string_view file, std::string_view bytes);
    std::string read(std::string_view file) const;
    // The lines of a file without their CR LF; none when the file is missing.
    std::vector<std::string> lines(std::string_view file) const;
    // Every file of the folder with its bytes.
    std::map<std::string, std::string> snapshot() const;

    void logIn(std::string_view login);
    // kol.erm and itog.erm holding these (login, grade) results.
    void record(const std::vector<std::pair<std::string, std::string>>& results);

private:
    testing::TempDir m_temp;
    std::filesystem::path m_directory = m_temp.path();
    RecordStore m_store{m_directory};
};

}  // namespace trigtest::test
