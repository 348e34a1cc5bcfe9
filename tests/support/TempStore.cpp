#include "TempStore.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/storeFiles.h"

namespace trigtest::test {

void TempStore::write(std::string_view file, std::string_view bytes) {
    std::ofstream out(m_directory / file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + std::string(file));
}

std::string TempStore::read(std::string_view file) const {
    std::ifstream in(m_directory / file, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> TempStore::lines(std::string_view file) const {
    std::vector<std::string> result;
    std::istringstream in(read(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

std::map<std::string, std::string> TempStore::snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory)) {
        const std::string name = entry.path().filename().string();
        files[name] = read(name);
    }
    return files;
}

void TempStore::logIn(std::string_view login) { write(files::currentUser, std::string(login) + "\r\n"); }

void TempStore::record(const std::vector<std::pair<std::string, std::string>>& results) {
    std::string log;
    for (const auto& [login, grade] : results) log += login + "\r\n" + grade + "\r\n";
    write(files::results, log);
    std::string counter = " ";
    counter += std::to_string(results.size());
    counter += " \r\n";
    write(files::resultCounter, counter);
}

}  // namespace trigtest::test
