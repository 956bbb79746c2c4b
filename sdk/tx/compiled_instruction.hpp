#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"

namespace quindarex_sdk::tx {

// An instruction inside a message: the program and accounts as indexes into the message's account list.
struct CompiledInstruction {
    std::uint8_t program_id_index = 0;
    std::vector<std::uint8_t> accounts;
    std::vector<std::uint8_t> data;

    static quindarex::Result<CompiledInstruction> decode(ByteReader& r);
    quindarex::Result<void> encode(ByteWriter& w) const;
    friend bool operator==(const CompiledInstruction&, const CompiledInstruction&) = default;
};

}  // namespace quindarex_sdk::tx
