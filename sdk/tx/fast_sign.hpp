#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/tx/submit_result.hpp"

namespace quindarex_sdk::tx {

// Signs an unsigned transaction (standard padded base64) without decoding it into a structure: the
// message bytes are signed as received and only the wallet's 64-byte slot changes.
SubmitResult<std::string> sign_unsigned_tx_b64_fast(std::string_view unsigned_tx_b64,
                                                    const quindarex::Keypair& keypair);

// Finds the keypair's slot among the required signers, signs the message bytes (the rest of the buffer)
// and writes the signature into that slot. Nothing is touched on failure.
quindarex::Result<void> patch_sign_transaction_in_place(std::span<std::uint8_t> tx, const quindarex::Keypair& keypair);

}  // namespace quindarex_sdk::tx
