/*
 * Derives the token account address that belongs to a wallet and a mint. get_ata supplies the
 * seeds, and find_program_address hashes them with a falling bump byte until is_on_curve rejects a
 * digest, which means the address has no private key.
 */
#include "commands/transfer/ata.hpp"

#include <sodium.h>

#include "commands/transfer/curve25519.hpp"
#include "commands/transfer/program_ids.hpp"

namespace quindarex::transfer {

std::optional<ProgramAddress> find_program_address(std::span<const std::span<const std::uint8_t>> seeds,
                                                   const Address& program_id) {
    static constexpr char kMarker[] = "ProgramDerivedAddress";
    for (int bump = 255; bump >= 1; --bump) {
        crypto_hash_sha256_state st;
        crypto_hash_sha256_init(&st);
        for (auto s : seeds) crypto_hash_sha256_update(&st, s.data(), s.size());
        const auto b = static_cast<std::uint8_t>(bump);
        crypto_hash_sha256_update(&st, &b, 1);
        crypto_hash_sha256_update(&st, program_id.data(), program_id.size);
        // The subtraction drops the string's terminating zero byte, which is not part of the
        // hashed marker.
        crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(kMarker), sizeof(kMarker) - 1);
        ProgramAddress out;
        crypto_hash_sha256_final(&st, out.address.data());
        // A digest on the curve could be someone's public key, so it is passed over and the next
        // lower bump is tried.
        if (!is_on_curve(out.address.data())) {
            out.bump = b;
            return out;
        }
    }
    return std::nullopt;
}

Result<Address> get_ata(const Address& wallet, const Address& mint) {
    // Seed order is part of the derivation: swapping two different seeds gives another address.
    const std::span<const std::uint8_t> seeds[] = {wallet.bytes, token_program_id().bytes, mint.bytes};
    auto found = find_program_address(seeds, associated_token_program_id());
    if (!found) return err("Unable to find a viable program address bump seed");
    return found->address;
}

}  // namespace quindarex::transfer
