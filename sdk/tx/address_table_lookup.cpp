/*
 * Reads and writes a lookup in wire order: 32 key bytes, then the writable and the read-only
 * indexes, each list behind its compact-u16 length.
 */
#include "sdk/tx/address_table_lookup.hpp"

namespace quindarex_sdk::tx {

namespace {

quindarex::Result<std::vector<std::uint8_t>> read_indexes(ByteReader& r, std::string_view what) {
    QX_TRY(std::uint16_t n, r.compact_u16(what));
    QX_TRY(auto span, r.take(n, what));
    // The copy frees the lookup from the buffer that the reader only borrows.
    return std::vector<std::uint8_t>(span.begin(), span.end());
}

}  // namespace

quindarex::Result<AddressTableLookup> AddressTableLookup::decode(ByteReader& r) {
    AddressTableLookup l;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    QX_TRY(l.account_key, (r.fixed<32, AddressTag>("address table key")));
    QX_TRY(l.writable_indexes, read_indexes(r, "address table writable indexes"));
    QX_TRY(l.readonly_indexes, read_indexes(r, "address table readonly indexes"));
    return l;
}

quindarex::Result<void> AddressTableLookup::encode(ByteWriter& w) const {
    w.fixed(account_key);
    QX_TRY_VOID(w.byte_vec(writable_indexes, "address table writable indexes"));
    QX_TRY_VOID(w.byte_vec(readonly_indexes, "address table readonly indexes"));
    return quindarex::ok();
}

}  // namespace quindarex_sdk::tx
