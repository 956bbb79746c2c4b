#pragma once

#include <span>

#include "commands/transfer/instruction.hpp"
#include "core/result.hpp"
#include "sdk/tx/hash.hpp"
#include "sdk/tx/legacy_message.hpp"
#include "sdk/tx/versioned_transaction.hpp"

namespace quindarex::transfer {

// Compiles instructions into a legacy message. Keys, with their roles merged over all instructions: the
// payer first, then writable signers, read-only signers, writable non-signers and read-only non-signers
// (invoked programs among them), each group in ascending byte order. More than 256 keys fail.
Result<quindarex_sdk::tx::LegacyMessage> compile_legacy_message(const Address& payer,
                                                                std::span<const Instruction> instructions,
                                                                const quindarex_sdk::tx::Hash& recent_blockhash);

// An unsigned transaction around the message: one zeroed slot per required signature.
quindarex_sdk::tx::VersionedTransaction unsigned_transaction(quindarex_sdk::tx::LegacyMessage message);

}  // namespace quindarex::transfer
