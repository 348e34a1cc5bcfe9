/*
 * Gives each GoogleTest case its own temporary record store, with short helpers to seed it and
 * look at its raw bytes. GoogleTest builds a new fixture object per test, so the folder appears
 * with the members and goes when they are destroyed. Accounts are seeded either as files written
 * directly or through registerAccount, both on the same store.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/registerAccount.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"

namespace trigtest::test {

namespace fs = std::filesystem;

// TempStore for a GoogleTest suite: a fresh, empty store directory per test.
class StoreFixture : public ::testing::Test {
protected:
    std::string bytesOf(std::string_view file) const { return m_temp.read(file); }
    void writeBytes(std::string_view file, std::string_view bytes) { m_temp.write(file, bytes); }
    bool hasFile(std::string_view file) const { return m_temp.exists(file); }
    bool storeIsEmpty() const { return m_temp.isEmpty(); }

    // Legacy accounts user1..userN with clear-text passwords pw1..pwN, written directly.
    void writeLegacyAccounts(int count) {
        std::vector<StoredAccount> accounts;
        // Numbering starts at 1; a count of zero or less stores an empty account list.
        for (int i = 1; i <= count; ++i)
            accounts.push_back({"user" + std::to_string(i), "pw" + std::to_string(i), false});
        storeAccounts(m_store, accounts);
    }

    RegistrationOutcome registerUser(const std::string& login, const std::string& password,
                                     const std::string& surname = "Иванов",
                                     const std::string& firstName = "Иван") {
        // The minimal hash cost keeps registration quick in tests that create many users.
        return registerAccount(m_store, {surname, firstName, login, password}, HashCost::minimal());
    }

    TempStore m_temp;
    // Must stay below m_temp: members are initialised in declaration order, and this path and the
    // reference after it are both taken from it.
    const fs::path m_dir = m_temp.directory();
    RecordStore& m_store = m_temp.store();
};

// Names table rows after their `name` member.
inline constexpr auto caseName = [](const auto& row) { return std::string(row.param.name); };

}  // namespace trigtest::test
