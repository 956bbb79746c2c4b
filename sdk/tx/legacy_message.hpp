#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"
#include "sdk/tx/message_body.hpp"

namespace quindarex_sdk::tx {

// A message without a version prefix: its first byte is the header's signature count (high bit clear).
struct LegacyMessage {
    MessageBody body;

    static quindarex::Result<LegacyMessage> decode(ByteReader& r);
    quindarex::Result<void> encode(ByteWriter& w) const;
    quindarex::Result<std::vector<std::uint8_t>> serialize() const;
    friend bool operator==(const LegacyMessage&, const LegacyMessage&) = default;
};

}  // namespace quindarex_sdk::tx
