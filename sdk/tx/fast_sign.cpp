#include "sdk/tx/fast_sign.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/encoding/base64.hpp"
#include "sdk/tx/shortvec.hpp"

namespace quindarex_sdk::tx {

namespace {

// Signs the keypair's slot and answers where that slot starts.
quindarex::Result<std::size_t> sign_slot_in_place(std::span<std::uint8_t> tx, const quindarex::Keypair& keypair) {
    const std::size_t len = tx.size();
    QX_TRY(ShortvecLen sigs, decode_shortvec_len(tx, 0));
    const std::uint64_t n = sigs.value;
    const std::size_t c = sigs.bytes;
    if (n > (std::numeric_limits<std::size_t>::max() - c) / 64) {
        return quindarex::err("transaction signature section overflow");
    }
    const std::size_t m = c + 64 * static_cast<std::size_t>(n);
    if (m > len) return quindarex::err("transaction is truncated (signatures)");
    if (m == len) return quindarex::err("message is empty");

    auto message = tx.subspan(m);
    std::size_t h = 0;
    if (message[0] & 0x80) {
        unsigned version = message[0] & 0x7F;
        if (version != 0) return quindarex::err("unsupported Solana message version: " + std::to_string(version));
        if (message.size() == 1) return quindarex::err("message is truncated (header)");
        h = 1;
    }
    // The header's other two bytes are not needed, but the key count sits behind them.
    const std::uint8_t r = message[h];
    QX_TRY(ShortvecLen keys, decode_shortvec_len(message, h + 3));
    const std::size_t s = h + 3 + keys.bytes;
    if (keys.value > (message.size() - std::min(s, message.size())) / 32) {
        return quindarex::err("message is truncated (account keys)");
    }

    const auto& pk = keypair.pubkey();
    const std::uint64_t candidates = std::min<std::uint64_t>(keys.value, r);
    std::uint64_t i = 0;
    for (; i < candidates; ++i) {
        if (std::memcmp(message.data() + s + 32 * i, pk.data(), 32) == 0) break;
    }
    // A key that is not among the required signers never gets a slot signed, whatever the slot count.
    if (i == candidates) return quindarex::err("signer pubkey not found among required signer accounts in tx message");
    // A valid transaction never lists one key twice; signing the first slot alone would submit a transaction
    // that the network refuses, or one whose other slot someone else means to fill.
    for (std::uint64_t j = i + 1; j < candidates; ++j) {
        if (std::memcmp(message.data() + s + 32 * j, pk.data(), 32) == 0) {
            return quindarex::err("signer pubkey listed more than once among required signer accounts in tx message");
        }
    }
    if (i >= n) {
        return quindarex::err("signer signature index (" + std::to_string(i) +
                              ") out of range for signature vector length (" + std::to_string(n) + ")");
    }
    const std::size_t slot = c + 64 * static_cast<std::size_t>(i);
    if (slot + 64 > len) return quindarex::err("transaction is truncated (signature bytes)");
    keypair.sign_into(message, tx.data() + slot);
    return slot;
}

}  // namespace

quindarex::Result<void> patch_sign_transaction_in_place(std::span<std::uint8_t> tx, const quindarex::Keypair& keypair) {
    QX_TRY_VOID(sign_slot_in_place(tx, keypair));
    return quindarex::ok();
}

SubmitResult<std::string> sign_unsigned_tx_b64_fast(std::string_view unsigned_tx_b64,
                                                    const quindarex::Keypair& keypair) {
    auto decoded = quindarex::base64_decode(unsigned_tx_b64);
    if (!decoded.ok()) return TxSubmitError::decode_unsigned_tx_b64(decoded.error());
    auto& buf = decoded.value();
    auto slot = sign_slot_in_place(buf, keypair);
    if (!slot.ok()) return TxSubmitError::deserialize_unsigned_tx(slot.error());
    // The strict decoding accepted the one text of these bytes, so only the characters of the three-byte groups
    // the signature touches change: those are written anew over a copy of the text.
    const std::size_t first = *slot / 3;
    const std::size_t end = (*slot + 64 + 2) / 3;
    if (3 * end > buf.size()) return quindarex::base64_encode(buf);
    std::string out(unsigned_tx_b64);
    quindarex::base64_encode_groups(std::span<const std::uint8_t>(buf).subspan(3 * first, 3 * (end - first)),
                                    out.data() + 4 * first);
    return out;
}

}  // namespace quindarex_sdk::tx
