#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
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
    const std::filesystem::path& directory() const { return m_temp.path(); }

    // Raw bytes on disk, as another program would see them.
    void write(std::string_view file, std::string_view bytes);
    // Empty when the file is missing.
    std::string read(std::string_view file) const;
    bool exists(std::string_view file) const;
    // Whether the folder holds no store file (the lock file does not count).
    bool isEmpty() const;
    // The lines of a file without their CR LF; none when the file is missing.
    std::vector<std::string> lines(std::string_view file) const;
    // Every entry of the folder as folderSnapshot gives it, the lock file left out.
    std::map<std::string, std::string> snapshot() const;

    // fam.erm naming this student.
    void logIn(std::string_view login);
    // kol.erm and itog.erm holding these (login, grade) results.
    void record(const std::vector<std::pair<std::string, std::string>>& results);

private:
    TempDir m_temp;
    RecordStore m_store{m_temp.path()};
};

// The values with CR LF line ends, as every store file has them.
std::string lines(std::initializer_list<std::string_view> values);

std::size_t lineCount(std::string_view bytes);

}  // namespace trigtest::test
