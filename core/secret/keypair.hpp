#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex {

using Pubkey = std::array<std::uint8_t, 32>;
using SignatureBytes = std::array<std::uint8_t, 64>;

// An Ed25519 keypair in its 64-byte form (32-byte seed followed by the public key). The secret half
// is wiped when the keypair is released, replaced or dropped.
class Keypair {
public:
    static Keypair generate();
    static Keypair from_seed(const std::uint8_t seed[32]);
    // The 64-byte form; fails with "signature error" when the public half does not belong to the seed.
    static Result<Keypair> from_bytes(std::span<const std::uint8_t> bytes);

    const Pubkey& pubkey() const { return pubkey_; }
    std::string pubkey_b58() const;
    // The 64-byte form (seed ‖ public key), itself a secret.
    const SecretArray<64>& secret_bytes() const { return sk_; }

    SignatureBytes sign(std::span<const std::uint8_t> message) const;
    void sign_into(std::span<const std::uint8_t> message, std::uint8_t out[64]) const;

private:
    Keypair() = default;
    SecretArray<64> sk_;  // libsodium's secret key form, which is exactly seed ‖ public key
    Pubkey pubkey_{};
};

}  // namespace quindarex
