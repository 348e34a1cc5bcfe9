/*
 * Checks how passwords are hashed and how a stored entry is compared with what was typed. Fresh
 * hashes are tested for their parameters and salt, and an Argon2i entry is made directly with
 * libsodium. A table of entries then fixes the border between a hash and a password stored as
 * plain text, where isPasswordHash and passwordMatches have to agree on the form.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <ostream>
#include <string>

#include "support/StoreFixture.h"
#include "accounts/PasswordHash.h"

namespace trigtest::test {
namespace {

// The prefix pins the parameters stored with each hash: m=65536 is in KiB, that is 64 MiB, with
// two passes and one lane.
TEST(PasswordHash, UsesArgon2idWithTheInteractiveLimits) {
    const std::string hash = hashPassword("secret", HashCost::interactive());
    EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << hash;
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_TRUE(passwordMatches(hash, "secret"));
}

TEST(PasswordHash, SaltedHashMatchesOnlyTheSameBytes) {
    const std::string first = hashPassword("пароль", HashCost::minimal());
    const std::string second = hashPassword("пароль", HashCost::minimal());
    // Each hash gets its own random salt, so equal passwords give different entries, and a match
    // can't be found by hashing again and comparing texts.
    EXPECT_NE(first, second);
    EXPECT_TRUE(passwordMatches(first, "пароль"));
    EXPECT_TRUE(passwordMatches(second, "пароль"));
    EXPECT_FALSE(passwordMatches(first, "Пароль"));
    EXPECT_FALSE(passwordMatches(first, "пароль "));
    EXPECT_FALSE(passwordMatches(first, ""));
    // The text of a hash must not work as the password it stands for.
    EXPECT_FALSE(passwordMatches(first, first));
}

TEST(PasswordHash, AcceptsArgon2iEntries) {
    // sodium_init returns 0 the first time and 1 when the library is ready already; only a
    // negative result is a failure.
    ASSERT_GE(sodium_init(), 0);
    std::array<char, crypto_pwhash_STRBYTES> out{};
    ASSERT_EQ(crypto_pwhash_str_alg(out.data(), "secret", 6, crypto_pwhash_argon2i_OPSLIMIT_MIN,
                                    crypto_pwhash_argon2i_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2I13),
              0);
    const std::string entry(out.data());
    ASSERT_TRUE(entry.starts_with("$argon2i$")) << entry;
    EXPECT_TRUE(isPasswordHash(entry));
    EXPECT_TRUE(passwordMatches(entry, "secret"));
    EXPECT_FALSE(passwordMatches(entry, "secreT"));
}

// The two expectations are separate, because an entry can have the form of a hash and still match
// nothing.
struct EntryCase {
    const char* name;
    std::string entry;
    std::string typed;
    bool isHash;
    bool matches;

    // Without this GoogleTest would print the parameter as raw bytes.
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class PasswordEntry : public ::testing::TestWithParam<EntryCase> {};

// Anything short of the exact hashed form is an old password in the clear, compared as text.
TEST_P(PasswordEntry, IsComparedByItsForm) {
    const EntryCase& c = GetParam();
    EXPECT_EQ(isPasswordHash(c.entry), c.isHash);
    EXPECT_EQ(passwordMatches(c.entry, c.typed), c.matches);
}

// Has every field a hash needs, yet none of the passwords typed in the table belongs to it.
const std::string wellFormed = "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0$ZGlnZXN0ZGlnZXN0ZGlnZXN0";

// NoDigest lacks its last field, so it counts as plain text and matches itself, whereas
// WellFormedTypedAsText is a hash and does not. TooLongForLibsodium passes the form test with 234
// characters, more than the 128 of crypto_pwhash_STRBYTES, and must simply fail to match.
INSTANTIATE_TEST_SUITE_P(
    Accounts, PasswordEntry,
    ::testing::Values(EntryCase{"ClearEqual", "secret", "secret", false, true},
                      EntryCase{"ClearOtherCase", "secret", "Secret", false, false},
                      EntryCase{"ClearCyrillic", "пароль", "пароль", false, true},
                      EntryCase{"ClearPrefixOnly", "secret", "secre", false, false},
                      EntryCase{"WellFormedButWrong", wellFormed, "secret", true, false},
                      EntryCase{"WellFormedTypedAsText", wellFormed, wellFormed, true, false},
                      EntryCase{"NoDigest", "$argon2id$v=19$m=8,t=1,p=1$c2FsdA",
                                "$argon2id$v=19$m=8,t=1,p=1$c2FsdA", false, true},
                      EntryCase{"EmptyParameter", "$argon2id$v=19$m=,t=1,p=1$c2FsdA$ZGln", "x", false, false},
                      EntryCase{"OtherVersion", "$argon2id$v=16$m=8,t=1,p=1$c2FsdA$ZGln", "x", false, false},
                      EntryCase{"Argon2d", "$argon2d$v=19$m=8,t=1,p=1$c2FsdA$ZGln", "x", false, false},
                      EntryCase{"TrailingField", wellFormed + "$ZGln", "x", false, false},
                      EntryCase{"NotBase64", "$argon2id$v=19$m=8,t=1,p=1$c2F=sdA$ZGln", "x", false, false},
                      EntryCase{"TooLongForLibsodium",
                                "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$" + std::string(200, 'A'), "x", true,
                                false}),
    caseName);

}  // namespace
}  // namespace trigtest::test
