// A transaction that decodes encodes back to the very bytes it came from; the in-place signer touches no byte
// but the wallet's signature slot; and wherever the full decoder reads the transaction, the maker-transaction
// check and the in-place signer agree on whether and where the wallet signs, down to the signed bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/base64_readers.hpp"
#include "fuzz/check.hpp"
#include "fuzz/signers.hpp"
#include "maker_tx/tx_validate.hpp"
#include "sdk/tx/versioned_transaction.hpp"

using quindarex::fuzz::check;
namespace tx = quindarex_sdk::tx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> wire(data, size);
    auto decoded = tx::VersionedTransaction::decode(wire);
    if (decoded.ok()) {
        auto again = decoded->serialize();
        check(again.ok(), "a decoded transaction does not serialise");
        check(std::equal(again->begin(), again->end(), wire.begin(), wire.end()), "re-encoding changed the bytes");
        auto message = decoded->message.serialize();
        check(
            message.ok() && message->size() <= size &&
                std::equal(message->begin(), message->end(), wire.end() - static_cast<std::ptrdiff_t>(message->size())),
            "the message bytes are not the tail of the transaction");
    }

    for (const auto& wallet : quindarex::fuzz::wallets()) {
        std::vector<std::uint8_t> signed_wire;
        auto slot = quindarex::fuzz::sign_in_place_checked(wire, wallet, signed_wire);
        if (!decoded.ok()) continue;
        auto validated =
            quindarex::maker_tx::decode_and_validate_tx(quindarex::fuzz::base64_encode(wire), wallet.pubkey_b58());
        check(validated.ok() == slot.has_value(),
              validated.ok() ? "the check accepts a transaction the in-place signer refuses"
                             : "the in-place signer signs a transaction the check refuses: " + validated.error());
        if (!slot) continue;
        check(validated->signer_index == *slot, "the check and the in-place signer pick different slots");
        auto message = validated->tx.message.serialize();
        wallet.sign_into(*message, validated->tx.signatures[validated->signer_index].data());
        auto full = validated->tx.serialize();
        check(full.ok() && *full == signed_wire, "the two signing paths give different bytes");
    }
    return 0;
}
