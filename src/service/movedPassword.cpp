/*
 * Splits an encoded Argon2 hash into its settings with salt and its digest, and computes the
 * digest a password gives under such settings. splitMovedPassword accepts a hash only if both
 * halves decode; movedPasswordDigest parses the first half again, runs libsodium's crypto_pwhash
 * with it and returns text encoded like the second half, so the two can be compared.
 */
#include "service/movedPassword.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <vector>

#include "accounts/PasswordHash.h"

namespace trigtest {
namespace {

constexpr std::size_t digestBytes = 32;

struct Prefix {
    int algorithm;
    unsigned long long memoryKiB;
    unsigned long long passes;
    std::vector<unsigned char> salt;
};

// Consumes key and the digits after it from the front of text: "$m=65536,t=2" with key "$m=" gives
// 65536 and leaves ",t=2". A missing or overflowing number gives false.
bool number(std::string_view& text, std::string_view key, unsigned long long& value) {
    if (!text.starts_with(key)) return false;
    text.remove_prefix(key.size());
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::optional<std::vector<unsigned char>> fromBase64(std::string_view text) {
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at a foreign character without reporting failure, so
    // end must also be the text's end.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::optional<Prefix> parsePrefix(std::string_view text) {
    Prefix prefix{};
    if (text.starts_with("$argon2id$")) {
        prefix.algorithm = crypto_pwhash_ALG_ARGON2ID13;
        text.remove_prefix(10);
    } else if (text.starts_with("$argon2i$")) {
        prefix.algorithm = crypto_pwhash_ALG_ARGON2I13;
        text.remove_prefix(9);
    } else {
        return std::nullopt;
    }
    unsigned long long version = 0;
    unsigned long long lanes = 0;
    // crypto_pwhash has no argument for lanes and always uses one, so a hash made with more could
    // not be recomputed.
    if (!number(text, "v=", version) || version != 19 || !number(text, "$m=", prefix.memoryKiB) ||
        !number(text, ",t=", prefix.passes) || !number(text, ",p=", lanes) || lanes != 1 ||
        !text.starts_with('$')) {
        return std::nullopt;
    }
    text.remove_prefix(1);
    // The salt must be all that remains: a further "$" and digest would fail to decode.
    auto salt = fromBase64(text);
    if (!salt || salt->size() != crypto_pwhash_SALTBYTES) return std::nullopt;
    prefix.salt = std::move(*salt);
    return prefix;
}

}  // namespace

std::optional<MovedPassword> splitMovedPassword(std::string_view hash) {
    if (!isPasswordHash(hash)) return std::nullopt;
    // The last "$" separates the digest and is kept in neither half.
    const std::size_t cut = hash.rfind('$');
    MovedPassword moved{std::string(hash.substr(0, cut)), std::string(hash.substr(cut + 1))};
    const auto digest = fromBase64(moved.digest);
    if (!digest || digest->size() != digestBytes || !parsePrefix(moved.prefix)) return std::nullopt;
    return moved;
}

std::optional<std::string> movedPasswordDigest(std::string_view prefixText, std::string_view password) {
    const auto prefix = parsePrefix(prefixText);
    // The prefix comes from the server; a hostile one must not hold the window for minutes.
    if (!prefix || !withinCostLimits(std::string(prefixText) + "$")) return std::nullopt;
    if (sodium_init() < 0) return std::nullopt;
    std::array<unsigned char, digestBytes> digest{};
    if (crypto_pwhash(digest.data(), digest.size(), password.data(), password.size(), prefix->salt.data(),
                      prefix->passes, static_cast<std::size_t>(prefix->memoryKiB) * 1024U,
                      prefix->algorithm) != 0) {
        return std::nullopt;
    }
    // 32 bytes take 43 characters without padding, plus the closing zero.
    std::array<char, sodium_base64_ENCODED_LEN(digestBytes, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)> text{};
    sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(),
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return std::string(text.data());
}

}  // namespace trigtest
