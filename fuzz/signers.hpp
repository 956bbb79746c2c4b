#pragma once

// The two wallets of the transaction seeds (the seeds of the codec tests' reference transaction), and what
// signing a transaction's wire bytes in place must give.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/secret/keypair.hpp"
#include "fuzz/check.hpp"
#include "sdk/tx/fast_sign.hpp"
#include "sdk/tx/shortvec.hpp"

namespace quindarex::fuzz {

inline Keypair seed_wallet(std::uint8_t s) {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(s + 7 * i);
    return Keypair::from_seed(seed);
}

inline const std::array<Keypair, 2>& wallets() {
    static const std::array<Keypair, 2> w = {seed_wallet(1), seed_wallet(2)};
    return w;
}

// Signs a copy of `wire` in place. On success the copy may differ from `wire` only in the signature slot
// of a required signer that holds the wallet's key, and that slot holds the wallet's signature of the
// message bytes; on failure it is untouched. Answers the slot's index.
inline std::optional<std::size_t> sign_in_place_checked(std::span<const std::uint8_t> wire, const Keypair& wallet,
                                                        std::vector<std::uint8_t>& signed_wire) {
    signed_wire.assign(wire.begin(), wire.end());
    auto patched = quindarex_sdk::tx::patch_sign_transaction_in_place(signed_wire, wallet);
    if (!patched.ok()) {
        check(std::equal(signed_wire.begin(), signed_wire.end(), wire.begin()), "a failed signing changed bytes");
        return std::nullopt;
    }
    auto count = quindarex_sdk::tx::decode_shortvec_len(wire, 0);
    check(count.ok(), "signed a transaction whose signature count does not read");
    const std::size_t m = count->bytes + 64 * count->value;
    check(m < wire.size(), "signed a transaction without a message");
    auto message = wire.subspan(m);
    const std::size_t h = (message[0] & 0x80) ? 1 : 0;
    const std::size_t required = message[h];
    auto keys = quindarex_sdk::tx::decode_shortvec_len(message, h + 3);
    check(keys.ok(), "signed a message whose key count does not read");
    const std::size_t first_key = h + 3 + keys->bytes;

    auto signature = wallet.sign(message);
    for (std::size_t i = 0; i < count->value; ++i) {
        std::size_t slot = count->bytes + 64 * i;
        std::vector<std::uint8_t> expected(wire.begin(), wire.end());
        std::copy(signature.begin(), signature.end(), expected.begin() + static_cast<std::ptrdiff_t>(slot));
        if (expected != signed_wire) continue;
        check(i < required && i < keys->value, "signed the slot of an account that is not a required signer");
        check(std::equal(wallet.pubkey().begin(), wallet.pubkey().end(), message.begin() + first_key + 32 * i),
              "signed a slot whose account key is not the wallet's");
        return i;
    }
    finding("signing changed more than one signature slot, or wrote no signature of the message");
}

}  // namespace quindarex::fuzz
