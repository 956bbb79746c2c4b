/*
 * Moves the three header counts as single bytes in wire order, required signatures first; both
 * methods must keep that order or the counts would swap meaning.
 */
#include "sdk/tx/message_header.hpp"

namespace quindarex_sdk::tx {

quindarex::Result<MessageHeader> MessageHeader::decode(ByteReader& r) {
    MessageHeader h;
    QX_TRY(h.num_required_signatures, r.u8("message header"));
    QX_TRY(h.num_readonly_signed_accounts, r.u8("message header"));
    QX_TRY(h.num_readonly_unsigned_accounts, r.u8("message header"));
    return h;
}

void MessageHeader::encode(ByteWriter& w) const {
    w.u8(num_required_signatures);
    w.u8(num_readonly_signed_accounts);
    w.u8(num_readonly_unsigned_accounts);
}

}  // namespace quindarex_sdk::tx
