/*
 * Hashes passwords into argon2id lines with libsodium and checks typed passwords against stored
 * entries, hashed or in the clear. isPasswordHash tells the two kinds apart, and passwordMatches
 * and needsRehash branch on its answer. passwordMatches does not look at an entry's cost, so a
 * caller asks withinCostLimits first. The only state is the result of libsodium's initialisation,
 * which hashing and verifying both request before they use the library.
 */
#include "accounts/PasswordHash.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace trigtest {

namespace {

void initSodium() {
    // sodium_init is idempotent, but once is enough; a function-local static is thread-safe.
    static const int result = sodium_init();
    // The static keeps a failed result, so every later call throws as well.
    if (result < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

// Consumes a literal prefix of text.
bool take(std::string_view& text, std::string_view literal) {
    // On a mismatch the text stays untouched, which lets isPasswordHash try a second prefix on the
    // same view.
    if (!text.starts_with(literal)) {
        return false;
    }
    text.remove_prefix(literal.size());
    return true;
}

// Consumes the longest accepted run and fails when it is empty, so an entry with no digits after
// "m=" is not taken for a hash.
bool takeWhile(std::string_view& text, bool (*accept)(char)) {
    std::size_t count = 0;
    while (count < text.size() && accept(text[count])) {
        ++count;
    }
    text.remove_prefix(count);
    return count > 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Unpadded standard base64, as the argon2 encoding uses.
bool isBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '+' || c == '/';
}

}  // namespace

HashCost HashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimal() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string hashPassword(std::string_view password, const HashCost& cost) {
    initSodium();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), cost.opsLimit, cost.memLimit) != 0) {
        throw std::runtime_error("crypto_pwhash_str failed");
    }
    // The library ends its text with a NUL, so the string stops there and leaves out the rest of
    // the buffer.
    return std::string(out.data());
}

std::optional<std::string> hashPasswordForStore(std::string_view password, const HashCost& cost) {
    try {
        return hashPassword(password, cost);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

bool isPasswordHash(std::string_view entry) {
    std::string_view rest = entry;
    if (!take(rest, "$argon2id$") && !take(rest, "$argon2i$")) {
        return false;
    }
    return take(rest, "v=19$m=") && takeWhile(rest, isDigit) && take(rest, ",t=") &&
           takeWhile(rest, isDigit) && take(rest, ",p=") && takeWhile(rest, isDigit) && take(rest, "$") &&
           takeWhile(rest, isBase64) && take(rest, "$") && takeWhile(rest, isBase64) && rest.empty();
}

bool passwordMatches(std::string_view entry, std::string_view typed) {
    if (entry.empty()) {
        return false;
    }
    if (!isPasswordHash(entry)) {
        return entry == typed;
    }
    // libsodium wants the entry NUL-terminated inside a buffer of exactly STRBYTES.
    std::array<char, crypto_pwhash_STRBYTES> stored{};
    // An entry as long as the buffer would leave no room for the NUL: of 128 bytes, at most 127
    // may be text.
    if (entry.size() >= stored.size()) {
        return false;
    }
    entry.copy(stored.data(), entry.size());
    initSodium();
    // Salt and cost are read from the entry itself. Running out of memory also gives a non-zero
    // result and so counts as no match.
    return crypto_pwhash_str_verify(stored.data(), typed.data(), typed.size()) == 0;
}

namespace {

// The number after `key` ("m=", "t=") in the parameters of a hashed entry.
std::optional<unsigned long long> parameter(std::string_view entry, std::string_view key) {
    const std::size_t at = entry.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    std::size_t i = at + key.size();
    for (; i < entry.size() && isDigit(entry[i]); ++i) {
        // Stops before the multiplication can wrap. A value of 1844674407370955160 still has room
        // for a final 9; anything larger is refused, whatever digit follows.
        if (value > (~0ULL - 9) / 10) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned long long>(entry[i] - '0');
    }
    return value;
}

}  // namespace

bool withinCostLimits(std::string_view hashedEntry) {
    constexpr unsigned long long bound = 16;
    const auto memoryKiB = parameter(hashedEntry, "$m=");
    const auto passes = parameter(hashedEntry, ",t=");
    // The library's limit is in bytes and m in KiB, hence the division: 67108864 / 1024 = 65536,
    // and 16 times that allows 1048576 KiB. A number that is absent or too large to read counts as
    // beyond the limits.
    return memoryKiB && passes && *memoryKiB <= bound * (crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) &&
           *passes <= bound * crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

bool needsRehash(std::string_view entry, const HashCost& cost) {
    if (!isPasswordHash(entry) || !entry.starts_with("$argon2id$")) {
        return true;
    }
    // A stronger hash (a later setting, another installation) is kept: only weaker ones go.
    const auto memoryKiB = parameter(entry, "$m=");
    const auto passes = parameter(entry, ",t=");
    // Either shortfall is enough: twice the memory with one pass too few is still hashed anew.
    return !memoryKiB || !passes || *memoryKiB * 1024 < cost.memLimit || *passes < cost.opsLimit;
}

}  // namespace trigtest
