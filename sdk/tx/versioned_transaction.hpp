#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/signature.hpp"
#include "sdk/tx/versioned_message.hpp"

namespace quindarex_sdk::tx {

// A transaction in the wire format: the compact-u16 signature count, the 64-byte signatures, the message.
// Decoding accepts only the minimal length encodings and no trailing bytes, so a decoded transaction
// encodes back to the very bytes it came from.
struct VersionedTransaction {
    std::vector<Signature> signatures;
    VersionedMessage message;

    static quindarex::Result<VersionedTransaction> decode(std::span<const std::uint8_t> bytes);
    quindarex::Result<std::vector<std::uint8_t>> serialize() const;
    friend bool operator==(const VersionedTransaction&, const VersionedTransaction&) = default;
};

}  // namespace quindarex_sdk::tx
