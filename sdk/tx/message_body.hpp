#pragma once

#include <vector>

#include "core/result.hpp"
#include "sdk/tx/address.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"
#include "sdk/tx/compiled_instruction.hpp"
#include "sdk/tx/hash.hpp"
#include "sdk/tx/message_header.hpp"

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
