#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/address_table_lookup.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"
#include "sdk/tx/message_body.hpp"

namespace quindarex_sdk::tx {

// A version-0 message: the prefix byte 0x80, the shared body, then its address-table lookups.
struct V0Message {
    static constexpr std::uint8_t prefix = 0x80;
    MessageBody body;
    std::vector<AddressTableLookup> address_table_lookups;

    // Reads what follows the prefix byte.
    static quindarex::Result<V0Message> decode(ByteReader& r);
    // Writes the prefix byte too.
    quindarex::Result<void> encode(ByteWriter& w) const;
    friend bool operator==(const V0Message&, const V0Message&) = default;
};

}  // namespace quindarex_sdk::tx
