#pragma once

#include <vector>

#include "core/result.hpp"
#include "sdk/src/tx/address.hpp"
#include "sdk/src/tx/byte_reader.hpp"
#include "sdk/src/tx/byte_writer.hpp"
#include "sdk/src/tx/compiled_instruction.hpp"
#include "sdk/src/tx/hash.hpp"
#include "sdk/src/tx/message_header.hpp"

namespace quindarex_sdk::tx {

// The part that legacy and version-0 messages share: header, static keys, blockhash, instructions.
struct MessageBody {
    MessageHeader header;
    std::vector<Address> account_keys;
    Hash recent_blockhash;
    std::vector<CompiledInstruction> instructions;

    static quindarex::Result<MessageBody> decode(ByteReader& r);
    quindarex::Result<void> encode(ByteWriter& w) const;
    friend bool operator==(const MessageBody&, const MessageBody&) = default;
};

}  // namespace quindarex_sdk::tx
