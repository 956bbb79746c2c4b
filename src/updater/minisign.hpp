#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quindarex::updater {

// A minisign public key: its eight-byte id and the Ed25519 key.
struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// Reads the two-line public-key text (an untrusted comment, then the base64 key record), or that text base64
// encoded once more, as the build settings carry it.
Result<PublicKey> parse_public_key(std::string_view text);

// What a verified signature vouches for besides the bytes: its trusted comment.
struct Verified {
    std::string trusted_comment;
};

// Checks a minisign signature text (four lines: untrusted comment, signature record, trusted comment, global
// signature) over `message`: the record's key id must be the key's, the Ed25519 signature must hold over the
// message ("Ed") or over its BLAKE2b-512 hash ("ED"), and the global signature over the signature and the
// trusted comment. Every failure names what did not hold.
Result<Verified> verify(const PublicKey& key, std::string_view signature_text, std::span<const std::uint8_t> message);

}  // namespace quindarex::updater
