#pragma once

#include <cstdint>

namespace quindarex::json {

// Whether one of the eight bytes of a word (read in any byte order) is not plain string content: a control
// character, a quote or a backslash, and with `high` also a byte of a multi-byte character. A byte behind a
// hit may show as one too; that only sends the word to a byte-wise look.
inline bool word_has_special(std::uint64_t x, bool high) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto has_zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t below_space = (x - ones * 0x20) & ~x & highs;
    const std::uint64_t found = below_space | has_zero_byte(x ^ (ones * '"')) | has_zero_byte(x ^ (ones * '\\'));
    return (found | (high ? (x & highs) : 0)) != 0;
}

}  // namespace quindarex::json
