#include "maker_tx/tx_validate.hpp"

#include <algorithm>

#include "core/encoding/base64.hpp"

namespace quindarex::maker_tx {

using quindarex_sdk::tx::Address;

Result<ValidatedTx> decode_and_validate_tx(std::string_view tx_b64, std::string_view wallet_pubkey) {
    auto bytes = quindarex::base64_decode(tx_b64);
    if (!bytes.ok()) return err("Decode tx: " + bytes.error());
    auto tx = quindarex_sdk::tx::VersionedTransaction::decode(bytes.value());
    if (!tx.ok()) return err("Deserialize tx: " + tx.error());
    auto wallet = Address::from_base58(wallet_pubkey);
    if (!wallet.ok()) return err("Invalid wallet pubkey");
    const auto& keys = tx->message.static_account_keys();
    auto it = std::find(keys.begin(), keys.end(), wallet.value());
    if (it == keys.end()) return err("User pubkey not found in transaction \xE2\x80\x94 refusing to sign");
    auto index = static_cast<std::size_t>(it - keys.begin());
    // A valid transaction never lists one key twice among its signers; one slot signed of two is refused whole.
    const std::size_t signers = std::min<std::size_t>(keys.size(), tx->message.header().num_required_signatures);
    if (index < signers && std::find(it + 1, keys.begin() + static_cast<std::ptrdiff_t>(signers), wallet.value()) !=
                               keys.begin() + static_cast<std::ptrdiff_t>(signers)) {
        return err("Wallet listed more than once among the transaction's signers \xE2\x80\x94 refusing to sign");
    }
    // Only a required signer's slot is ever signed, as the fast signer does: a slot beyond the header's
    // required count would put the wallet's signature where the message asks for none.
    if (index >= tx->message.header().num_required_signatures || index >= tx->signatures.size()) {
        return err("Signer index out of bounds");
    }
    return ValidatedTx{std::move(tx).value(), index};
}

}  // namespace quindarex::maker_tx
