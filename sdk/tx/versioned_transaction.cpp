/*
 * Turns a whole byte buffer into a transaction and back, reading or writing the signatures before
 * handing the rest to the message codec; the first error ends either direction.
 */
#include "sdk/tx/versioned_transaction.hpp"

#include <string>

namespace quindarex_sdk::tx {

quindarex::Result<VersionedTransaction> VersionedTransaction::decode(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    VersionedTransaction tx;
    QX_TRY(std::uint16_t n, r.compact_u16("signatures"));
    // A count of 3 needs 192 bytes. Checking that first keeps a short input from reserving room
    // for signatures it cannot hold.
    if (static_cast<std::size_t>(n) * 64 > r.remaining()) return end_of_input("signatures");
    tx.signatures.reserve(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        QX_TRY(auto sig, (r.fixed<64, SignatureTag>("signatures")));
        tx.signatures.push_back(sig);
    }
    QX_TRY(tx.message, VersionedMessage::decode(r));
    if (!r.at_end()) {
        return quindarex::err(std::to_string(r.remaining()) + " trailing bytes after the transaction");
    }
    return tx;
}

quindarex::Result<std::vector<std::uint8_t>> VersionedTransaction::serialize() const {
    ByteWriter w;
    QX_TRY_VOID(w.compact_u16(signatures.size(), "signatures"));
    for (const auto& s : signatures) w.fixed(s);
    QX_TRY_VOID(message.encode(w));
    return w.take();
}

}  // namespace quindarex_sdk::tx
