#pragma once

#include <cstddef>
#include <string_view>

#include "core/result.hpp"
#include "sdk/tx/versioned_transaction.hpp"

namespace quindarex::maker_tx {

// A maker-built transaction that the wallet may sign: the wallet's key is the signer_index-th static
// account key, one of the message's required signers, and has a signature slot of that index.
struct ValidatedTx {
    quindarex_sdk::tx::VersionedTransaction tx;
    std::size_t signer_index = 0;
};

// Texts: "Decode tx: {}", "Deserialize tx: {}", "Invalid wallet pubkey",
// "User pubkey not found in transaction — refusing to sign", "Signer index out of bounds",
// "Wallet listed more than once among the transaction's signers — refusing to sign".
Result<ValidatedTx> decode_and_validate_tx(std::string_view tx_b64, std::string_view wallet_pubkey);

}  // namespace quindarex::maker_tx
