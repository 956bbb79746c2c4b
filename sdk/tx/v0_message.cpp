/*
 * Adds to the shared body what version 0 needs: a prefix byte in front and address-table lookups
 * behind.
 */
#include "sdk/tx/v0_message.hpp"

namespace quindarex_sdk::tx {

quindarex::Result<V0Message> V0Message::decode(ByteReader& r) {
    V0Message m;
    // The caller must have consumed the prefix; otherwise 0x80 would be read as a signature count
    // of 128.
    QX_TRY(m.body, MessageBody::decode(r));
    QX_TRY(std::uint16_t n, r.compact_u16("address table lookups"));
    for (std::uint16_t i = 0; i < n; ++i) {
        QX_TRY(auto l, AddressTableLookup::decode(r));
        m.address_table_lookups.push_back(std::move(l));
    }
    return m;
}

quindarex::Result<void> V0Message::encode(ByteWriter& w) const {
    w.u8(prefix);
    QX_TRY_VOID(body.encode(w));
    QX_TRY_VOID(w.compact_u16(address_table_lookups.size(), "address table lookups"));
    for (const auto& l : address_table_lookups) QX_TRY_VOID(l.encode(w));
    return quindarex::ok();
}

}  // namespace quindarex_sdk::tx
