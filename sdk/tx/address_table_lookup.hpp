#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/address.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"

namespace quindarex_sdk::tx {

// A version-0 message's reference into an on-chain address table: which entries load as writable or read-only.
struct AddressTableLookup {
    Address account_key;
    std::vector<std::uint8_t> writable_indexes;
    std::vector<std::uint8_t> readonly_indexes;

    static quindarex::Result<AddressTableLookup> decode(ByteReader& r);
    quindarex::Result<void> encode(ByteWriter& w) const;
    friend bool operator==(const AddressTableLookup&, const AddressTableLookup&) = default;
};

}  // namespace quindarex_sdk::tx
