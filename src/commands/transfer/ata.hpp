#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/address.hpp"

namespace quindarex::transfer {

using quindarex_sdk::tx::Address;

struct ProgramAddress {
    Address address;
    std::uint8_t bump = 0;
};

// The standard program-derived-address search: bumps 255 down to 1, SHA-256 over the seeds, the bump,
// the program id and "ProgramDerivedAddress"; the first digest off the Ed25519 curve wins.
std::optional<ProgramAddress> find_program_address(std::span<const std::span<const std::uint8_t>> seeds,
                                                   const Address& program_id);

// The wallet's associated token account for the mint (classic Token program). No bump fitting is
// practically impossible; it fails with "Unable to find a viable program address bump seed".
Result<Address> get_ata(const Address& wallet, const Address& mint);

}  // namespace quindarex::transfer
