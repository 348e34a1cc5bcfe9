/*
 * Gives each test its own store in a new directory under the system's temporary one, with helpers
 * to read and write the files byte for byte. Tests can so set up file contents the store would not
 * write itself, then check exactly what an operation left behind. Registration goes through
 * registerAccount at the minimal hash cost.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "accounts/registerAccount.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"

namespace trigtest::testing {

namespace fs = std::filesystem;

inline fs::path makeUniqueDirectory() {
    std::random_device random;
    for (;;) {
        const fs::path dir = fs::temp_directory_path() /
                             ("trigtest-accounts-" + std::to_string(random()) + std::to_string(random()));
        // create_directory returns false when the directory exists already, and then another name
        // is tried; other failures throw and end the loop.
        if (fs::create_directory(dir)) {
            return dir;
        }
    }
}

// A fresh, empty store directory per test, removed afterwards.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() : m_dir(makeUniqueDirectory()), m_store(m_dir) {}
    ~StoreFixture() override {
        // With an error code remove_all doesn't throw, which would end the program from inside a
        // destructor.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // A file that can't be opened reads as empty, just like an empty one; hasFile tells the two
    // apart.
    std::string bytesOf(std::string_view file) const {
        std::ifstream in(m_dir / file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeBytes(std::string_view file, std::string_view bytes) const {
        std::ofstream out(m_dir / file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    bool hasFile(std::string_view file) const { return fs::exists(m_dir / file); }
    bool storeIsEmpty() const { return fs::is_empty(m_dir); }

    RegistrationOutcome registerUser(const std::string& login, const std::string& password,
                                     const std::string& surname = "Иванов",
                                     const std::string& firstName = "Иван") {
        return registerAccount(m_store, {surname, firstName, login, password}, HashCost::minimal());
    }

    // Has to stay declared before m_store: members are initialised in this order, and the store is
    // built from this path.
    fs::path m_dir;
    RecordStore m_store;
};

// CR LF line ends, as every store file has them.
inline std::string lines(std::initializer_list<std::string_view> values) {
    std::string text;
    for (std::string_view value : values) {
        text += value;
        text += "\r\n";
    }
    return text;
}

// Names table rows after their `name` member.
inline constexpr auto caseName = [](const auto& row) { return std::string(row.param.name); };

// Counts line feeds, so a last line without one is left out: "a\r\nb" gives 1.
inline std::size_t lineCount(std::string_view bytes) {
    std::size_t count = 0;
    for (char c : bytes) {
        count += c == '\n';
    }
    return count;
}

}  // namespace trigtest::testing
