/*
 * Makes minisign key pairs and signature texts in memory with libsodium, so a test needs neither a
 * key file nor the minisign tool. A key comes from make, which also initialises the library; its
 * public half can then be written in either of two forms, and sign produces the four-line
 * signature text. The same key id goes into the key record and the signature record, and that is
 * how a verifier matches them.
 */
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/base64.hpp"

namespace quindarex::test {

// A minisign key pair made at test time with libsodium, and signatures in minisign's file format.
struct SigningKey {
    // Drawn at random and not derived from pk, so a test can give two different keys the same id.
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};

    static SigningKey make() {
        // sodium_init answers 1 when the library is already set up, so only a negative value is a
        // failure and making several keys is fine.
        if (sodium_init() < 0) std::abort();
        SigningKey k;
        randombytes_buf(k.key_id.data(), k.key_id.size());
        crypto_sign_keypair(k.pk.data(), k.sk.data());
        return k;
    }

    // The two-line public-key text.
    std::string public_text() const {
        // Two algorithm bytes, eight id bytes and the 32-byte key make 42 bytes, which base64
        // turns into 56 characters.
        std::vector<std::uint8_t> record = {'E', 'd'};
        record.insert(record.end(), key_id.begin(), key_id.end());
        record.insert(record.end(), pk.begin(), pk.end());
        return "untrusted comment: minisign public key\n" + base64_encode(record) + "\n";
    }
    // The form the build settings carry: the text base64 encoded once more.
    std::string public_setting() const {
        std::string t = public_text();
        return base64_encode({reinterpret_cast<const std::uint8_t*>(t.data()), t.size()});
    }

    std::string sign(std::string_view message, bool prehashed = true,
                     std::string_view trusted_comment = "timestamp:1700000000\tfile:package.tar.gz") const {
        std::vector<std::uint8_t> signed_bytes(message.begin(), message.end());
        if (prehashed) {
            // The buffer now takes the 64-byte BLAKE2b hash instead of the message copy; the hash
            // is computed from message, so overwriting the copy loses nothing.
            signed_bytes.assign(crypto_generichash_BYTES_MAX, 0);
            crypto_generichash(signed_bytes.data(), signed_bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(message.data()), message.size(), nullptr, 0);
        }
        std::array<std::uint8_t, crypto_sign_BYTES> sig{};
        crypto_sign_detached(sig.data(), nullptr, signed_bytes.data(), signed_bytes.size(), sk.data());
        // "ED" marks a signature over the hash and "Ed" one over the message itself. The key
        // record says "Ed" in both cases.
        std::vector<std::uint8_t> record = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
        record.insert(record.end(), key_id.begin(), key_id.end());
        record.insert(record.end(), sig.begin(), sig.end());
        // The second signature covers the 64 signature bytes followed by the comment without its
        // "trusted comment: " label. Changing the comment therefore breaks this signature and
        // leaves the first one intact.
        std::vector<std::uint8_t> covered(sig.begin(), sig.end());
        covered.insert(covered.end(), trusted_comment.begin(), trusted_comment.end());
        std::array<std::uint8_t, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr, covered.data(), covered.size(), sk.data());
        return "untrusted comment: signature from a test key\n" + base64_encode(record) +
               "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64_encode(global) + "\n";
    }
};

inline std::string base64_of(std::string_view s) {
    return base64_encode({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

}  // namespace quindarex::test
