#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/registerAccount.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"

namespace trigtest::testing {

namespace fs = std::filesystem;

// A fresh, empty store directory per test, removed afterwards.
class StoreFixture : public ::testing::Test {
protected:
    std::string bytesOf(std::string_view file) const { return fileBytes(m_dir / file); }
    void writeBytes(std::string_view file, std::string_view bytes) const {
        testing::writeBytes(m_dir / file, std::string(bytes));
    }
    bool hasFile(std::string_view file) const { return fs::exists(m_dir / file); }
    bool storeIsEmpty() const { return fs::is_empty(m_dir); }

    // Legacy accounts user1..userN with clear-text passwords pw1..pwN, written directly.
    void writeLegacyAccounts(int count) const {
        std::string logins;
        std::string passwords;
        for (int i = 1; i <= count; ++i) {
            logins += "user" + std::to_string(i) + "\r\n";
            passwords += "pw" + std::to_string(i) + "\r\n";
        }
        writeBytes(files::accountCounter, " " + std::to_string(count) + " \r\n");
        for (const char* file : {files::logins, files::surnames, files::firstNames}) writeBytes(file, logins);
        writeBytes(files::passwords, passwords);
    }

    RegistrationOutcome registerUser(const std::string& login, const std::string& password,
                                     const std::string& surname = "Иванов",
                                     const std::string& firstName = "Иван") {
        return registerAccount(m_store, {surname, firstName, login, password}, HashCost::minimal());
    }

    TempDir m_temp;
    fs::path m_dir = m_temp.path();
    RecordStore m_store{m_dir};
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

inline std::size_t lineCount(std::string_view bytes) {
    std::size_t count = 0;
    for (char c : bytes) {
        count += c == '\n';
    }
    return count;
}

}  // namespace trigtest::testing
