#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trigtest {

// Argon2id work factors. Interactive is what the program uses; tests pass minimal ones
// so that a registration does not cost a tenth of a second.
struct HashCost {
    unsigned long long opsLimit;
    std::size_t memLimit;

    static HashCost interactive();
    static HashCost minimal();
};

// The standard "$argon2id$v=19$m=...,t=...,p=...$salt$digest" line for the UTF-8 bytes of
// the password. Throws std::runtime_error when libsodium cannot hash (out of memory).
std::string hashPassword(std::string_view password, const HashCost& cost);
// The same, with nullopt in place of the exception.
std::optional<std::string> hashPasswordForStore(std::string_view password, const HashCost& cost);

// Whether a stored entry has the hashed form; anything else is a password in the clear.
bool isPasswordHash(std::string_view entry);

// A hashed entry matches when the typed password hashes to it; a clear one when it is equal.
// An empty entry (a damaged file: registration never writes one) matches nothing.
bool passwordMatches(std::string_view entry, std::string_view typed);

// Whether a hashed entry's cost stays within 16 times the interactive limits, in time and in
// memory; checking one beyond that would hold the window for minutes.
bool withinCostLimits(std::string_view hashedEntry);

// Whether a matching entry should be stored anew: it is in the clear, made with Argon2i, or
// hashed with less memory or fewer passes than `cost`.
bool needsRehash(std::string_view entry, const HashCost& cost);

}  // namespace trigtest
