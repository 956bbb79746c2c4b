/*
 * Writes lengths as one to three bytes of seven bits each, lowest first, and byte lists behind
 * such a length.
 */
#include "sdk/tx/byte_writer.hpp"

#include <string>

namespace quindarex_sdk::tx {

quindarex::Result<void> ByteWriter::compact_u16(std::size_t n, std::string_view what) {
    if (n > 0xFFFF) {
        return quindarex::err(std::string(what) + ": length " + std::to_string(n) + " does not fit a compact-u16");
    }
    auto v = static_cast<std::uint32_t>(n);
    // The loop runs at least once, so zero still writes one byte; 300 writes 0xAC 0x02.
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v != 0) b |= 0x80;
        out_.push_back(b);
    } while (v != 0);
    return quindarex::ok();
}

quindarex::Result<void> ByteWriter::byte_vec(std::span<const std::uint8_t> b, std::string_view what) {
    QX_TRY_VOID(compact_u16(b.size(), what));
    bytes(b);
    return quindarex::ok();
}

}  // namespace quindarex_sdk::tx
