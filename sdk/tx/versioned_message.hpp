#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"
#include "sdk/tx/legacy_message.hpp"
#include "sdk/tx/v0_message.hpp"

namespace quindarex_sdk::tx {

// A legacy or a version-0 message, told apart by the high bit of the first byte.
struct VersionedMessage {
    std::variant<LegacyMessage, V0Message> message;

    static quindarex::Result<VersionedMessage> decode(ByteReader& r);
    quindarex::Result<void> encode(ByteWriter& w) const;
    // The bytes that the signatures sign.
    quindarex::Result<std::vector<std::uint8_t>> serialize() const;

    const MessageBody& body() const;
    const MessageHeader& header() const { return body().header; }
    const std::vector<Address>& static_account_keys() const { return body().account_keys; }
    bool is_legacy() const { return message.index() == 0; }
    friend bool operator==(const VersionedMessage&, const VersionedMessage&) = default;
};

}  // namespace quindarex_sdk::tx
