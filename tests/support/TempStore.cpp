/*
 * Reads and writes store files as raw bytes beneath the RecordStore, so a test can prepare or
 * check the exact contents on disk. The file helpers resolve names against the temporary folder,
 * and the seeding helpers build CR LF text and pass it to write, which replaces the whole file.
 */
#include "support/TempStore.h"

#include <algorithm>
#include <sstream>

#include "store/storeFiles.h"
#include "support/folderSnapshot.h"

namespace trigtest::test {

void TempStore::write(std::string_view file, std::string_view bytes) {
    writeBytes(directory() / file, bytes);
}

std::string TempStore::read(std::string_view file) const { return fileBytes(directory() / file); }

bool TempStore::exists(std::string_view file) const { return std::filesystem::exists(directory() / file); }

// Goes through snapshot, so a subfolder or link also makes the store count as not empty.
bool TempStore::isEmpty() const { return snapshot().empty(); }

std::vector<std::string> TempStore::lines(std::string_view file) const {
    std::vector<std::string> result;
    std::istringstream in(read(file));
    for (std::string line; std::getline(in, line);) {
        // getline removes only the LF, so the CR is dropped here. "a\r\n\r\nb" gives "a", "" and
        // "b": blank lines are kept, and a last line needs no line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

std::map<std::string, std::string> TempStore::snapshot() const {
    return folderSnapshot(directory(), LockFile::LeftOut);
}

void TempStore::logIn(std::string_view login) { write(files::currentUser, std::string(login) + "\r\n"); }

void TempStore::record(const std::vector<std::pair<std::string, std::string>>& results) {
    std::string log;
    // Each result takes two lines, login then grade, in the order given.
    for (const auto& [login, grade] : results) log += login + "\r\n" + grade + "\r\n";
    write(files::results, log);
    // The counter is written with a space on both sides: two results give " 2 \r\n".
    std::string counter = " ";
    counter += std::to_string(results.size());
    counter += " \r\n";
    write(files::resultCounter, counter);
}

std::string lines(std::initializer_list<std::string_view> values) {
    std::string text;
    for (std::string_view value : values) {
        text += value;
        text += "\r\n";
    }
    return text;
}

// Counts LF bytes, so text after the last line end is not counted: "a\r\nb" gives 1.
std::size_t lineCount(std::string_view bytes) {
    return static_cast<std::size_t>(std::ranges::count(bytes, '\n'));
}

}  // namespace trigtest::test
