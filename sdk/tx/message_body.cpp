/*
 * Converts the part shared by both message formats between bytes and fields, in one fixed order:
 * header, account keys, blockhash, instructions. Decoding and encoding must keep the same order,
 * and the first failure ends either one.
 */
#include "sdk/tx/message_body.hpp"

namespace quindarex_sdk::tx {

quindarex::Result<MessageBody> MessageBody::decode(ByteReader& r) {
    MessageBody m;
    QX_TRY(m.header, MessageHeader::decode(r));
    QX_TRY(std::uint16_t nkeys, r.compact_u16("account keys"));
    // The count is checked against what is left before anything is reserved for it.
    if (static_cast<std::size_t>(nkeys) * 32 > r.remaining()) return end_of_input("account keys");
    m.account_keys.reserve(nkeys);
    for (std::uint16_t i = 0; i < nkeys; ++i) {
        QX_TRY(auto key, (r.fixed<32, AddressTag>("account keys")));
        m.account_keys.push_back(key);
    }
    QX_TRY(m.recent_blockhash, (r.fixed<32, HashTag>("recent blockhash")));
    QX_TRY(std::uint16_t nix, r.compact_u16("instructions"));
    // Instructions vary in length, so the list grows as each one decodes and nothing is reserved
    // for the claimed count.
    for (std::uint16_t i = 0; i < nix; ++i) {
        QX_TRY(auto ix, CompiledInstruction::decode(r));
        m.instructions.push_back(std::move(ix));
    }
    return m;
}

quindarex::Result<void> MessageBody::encode(ByteWriter& w) const {
    header.encode(w);
    // A failure from here on leaves the header already in w, so the output counts only after
    // success.
    QX_TRY_VOID(w.compact_u16(account_keys.size(), "account keys"));
    for (const auto& k : account_keys) w.fixed(k);
    w.fixed(recent_blockhash);
    QX_TRY_VOID(w.compact_u16(instructions.size(), "instructions"));
    for (const auto& ix : instructions) QX_TRY_VOID(ix.encode(w));
    return quindarex::ok();
}

}  // namespace quindarex_sdk::tx
