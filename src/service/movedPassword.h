#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trigtest {

// An account moved from a folder store keeps its Argon2 hash ("$argon2id$v=19$m=…,t=…,p=1$salt$digest")
// split in two: the server keeps the prefix (algorithm, costs, salt) in the open and only a
// crypt() of the digest, so it never holds the folder's hash itself. At the student's first login
// the program runs Argon2 over the typed password with the prefix's salt and costs and sends the
// digest; the server then hashes the password its own way and forgets the prefix.
struct MovedPassword {
    std::string prefix;  // up to and including the salt, without the final '$'
    std::string digest;  // unpadded base64, as in the hash
};

// Nullopt for anything but a libsodium Argon2i/Argon2id hash with a 32-byte digest.
std::optional<MovedPassword> splitMovedPassword(std::string_view hash);

// The digest of the password under the prefix's algorithm, costs and salt, in the hash's base64;
// nullopt for a prefix that is malformed or asks for more than 16 times the program's own cost.
std::optional<std::string> movedPasswordDigest(std::string_view prefix, std::string_view password);

}  // namespace trigtest
