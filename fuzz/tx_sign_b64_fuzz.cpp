// Base64 text in, signed base64 text out: what the fast signer answers is the canonical text of the received
// bytes with only the wallet's signature slot written, and the command path (check, sign, serialise, encode)
// gives the same text whenever it accepts the transaction.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/base64_readers.hpp"
#include "fuzz/check.hpp"
#include "fuzz/signers.hpp"
#include "maker_tx/tx_validate.hpp"

using quindarex::fuzz::check;
namespace tx = quindarex_sdk::tx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = quindarex::fuzz::as_text(data, size);
    auto bytes = quindarex::fuzz::base64_decode(text);
    for (const auto& wallet : quindarex::fuzz::wallets()) {
        auto fast = tx::sign_unsigned_tx_b64_fast(text, wallet);
        auto validated = quindarex::maker_tx::decode_and_validate_tx(text, wallet.pubkey_b58());
        if (!bytes.ok()) {
            check(!fast.ok() && fast.error().kind() == tx::TxSubmitError::Kind::DecodeUnsignedTxB64,
                  "text that does not decode was not refused as such", text);
            check(!validated.ok() && validated.error().starts_with("Decode tx: "), "the check read bad text", text);
            continue;
        }
        check(quindarex::fuzz::base64_encode(*bytes) == text, "the decoder accepted a text that is not canonical",
              text);
        std::vector<std::uint8_t> signed_wire;
        auto slot = quindarex::fuzz::sign_in_place_checked(*bytes, wallet, signed_wire);
        check(fast.ok() == slot.has_value(), "the text signer and the in-place signer disagree", text);
        if (!fast.ok()) continue;
        check(fast.value() == quindarex::fuzz::base64_encode(signed_wire),
              "the signed text is not the signed bytes' text", text);
        if (validated.ok()) {
            auto message = validated->tx.message.serialize();
            wallet.sign_into(*message, validated->tx.signatures[validated->signer_index].data());
            auto full = validated->tx.serialize();
            check(full.ok() && quindarex::fuzz::base64_encode(*full) == fast.value(),
                  "the two signing paths give different text", text);
        }
    }
    return 0;
}
