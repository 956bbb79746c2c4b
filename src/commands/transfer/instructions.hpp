#pragma once

#include <cstdint>

#include "commands/transfer/instruction.hpp"
#include "core/result.hpp"

namespace quindarex::transfer {

// System program transfer: from (signer, writable), to (writable); data u32 LE 2, u64 LE lamports.
Instruction system_transfer_instruction(const Address& from, const Address& to, std::uint64_t lamports);

// Associated Token Account "create idempotent" (data [1]): payer, the wallet's account for the mint,
// wallet, mint, System program, Token program. Fails only when no account address can be derived.
Result<Instruction> create_ata_instruction(const Address& payer, const Address& wallet, const Address& mint);

// Token program checked transfer: data [12], u64 LE amount, u8 decimals.
Instruction transfer_checked_instruction(const Address& source, const Address& mint, const Address& destination,
                                         const Address& owner, std::uint64_t amount, std::uint8_t decimals);

}  // namespace quindarex::transfer
