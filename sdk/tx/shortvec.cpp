/*
 * Reads a length stored in 7-bit groups, lowest group first, where a set high bit announces
 * another byte.
 */
#include "sdk/tx/shortvec.hpp"

namespace quindarex_sdk::tx {

quindarex::Result<ShortvecLen> decode_shortvec_len(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset >= bytes.size()) return quindarex::err("shortvec byte out of range");
    ShortvecLen out;
    std::uint8_t b = bytes[offset];
    out.value = b & 0x7F;
    out.bytes = 1;
    while (b & 0x80) {
        if (out.bytes == 5) return quindarex::err("shortvec length overflow");
        if (offset + out.bytes >= bytes.size()) return quindarex::err("shortvec byte out of range");
        b = bytes[offset + out.bytes];
        // Bytes AC 02 give 44 + (2 << 7) = 300. The cast to 64 bits leaves room for the fifth
        // group, shifted by 28.
        out.value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * out.bytes);
        ++out.bytes;
    }
    return out;
}

}  // namespace quindarex_sdk::tx
