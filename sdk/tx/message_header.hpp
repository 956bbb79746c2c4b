#pragma once

#include <cstdint>

#include "core/result.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"

namespace quindarex_sdk::tx {

// The three counts that split a message's static account keys into signer and read-only groups.
struct MessageHeader {
    std::uint8_t num_required_signatures = 0;
    std::uint8_t num_readonly_signed_accounts = 0;
    std::uint8_t num_readonly_unsigned_accounts = 0;

    static quindarex::Result<MessageHeader> decode(ByteReader& r);
    void encode(ByteWriter& w) const;
    friend bool operator==(const MessageHeader&, const MessageHeader&) = default;
};

}  // namespace quindarex_sdk::tx
