#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/result.hpp"

namespace quindarex_sdk::tx {

struct ShortvecLen {
    std::uint64_t value = 0;
    std::size_t bytes = 0;  // 1 to 5
};

// The lenient compact length of the fast signing path: up to five 7-bit groups (35 bits), non-minimal
// encodings accepted. Texts: "shortvec byte out of range", "shortvec length overflow".
quindarex::Result<ShortvecLen> decode_shortvec_len(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace quindarex_sdk::tx
