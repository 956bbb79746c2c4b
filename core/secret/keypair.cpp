/*
 * Makes Ed25519 keys and signatures with libsodium; generate and from_bytes both build through
 * from_seed, so the public half is derived from the seed.
 */
#include "core/secret/keypair.hpp"

#include <sodium.h>

#include "core/encoding/base58.hpp"

namespace quindarex {

Keypair Keypair::generate() {
    // SecretArray wipes this copy of the seed on return.
    SecretArray<32> seed;
    randombytes_buf(seed.data(), 32);
    return from_seed(seed.data());
}

Keypair Keypair::from_seed(const std::uint8_t seed[32]) {
    Keypair kp;
    crypto_sign_seed_keypair(kp.pubkey_.data(), kp.sk_.data(), seed);
    return kp;
}

Result<Keypair> Keypair::from_bytes(std::span<const std::uint8_t> bytes) {
    // Must come first: from_seed reads bytes 0 to 31 and the comparison bytes 32 to 63, neither
    // checking the length.
    if (bytes.size() != 64) return err("signature error");
    Keypair kp = from_seed(bytes.data());
    if (sodium_memcmp(kp.pubkey_.data(), bytes.data() + 32, 32) != 0) return err("signature error");
    return kp;
}

std::string Keypair::pubkey_b58() const { return base58_encode(pubkey_); }

SignatureBytes Keypair::sign(std::span<const std::uint8_t> message) const {
    SignatureBytes sig{};
    sign_into(message, sig.data());
    return sig;
}

void Keypair::sign_into(std::span<const std::uint8_t> message, std::uint8_t out[64]) const {
    // Null skips the length output, as an Ed25519 signature is always 64 bytes.
    crypto_sign_detached(out, nullptr, message.data(), message.size(), sk_.data());
}

}  // namespace quindarex
