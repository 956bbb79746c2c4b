/*
 * Moves a cursor forward over wire bytes, checking what is left before each access and returning
 * an error that names the item when the bytes run out.
 */
#include "sdk/tx/byte_reader.hpp"

#include <string>

namespace quindarex_sdk::tx {

quindarex::Error end_of_input(std::string_view what) {
    return quindarex::err("unexpected end of input reading " + std::string(what));
}

quindarex::Result<std::uint8_t> ByteReader::u8(std::string_view what) {
    if (pos_ >= bytes_.size()) return end_of_input(what);
    return bytes_[pos_++];
}

quindarex::Result<std::uint16_t> ByteReader::compact_u16(std::string_view what) {
    std::uint32_t value = 0;
    for (unsigned nth = 0;; ++nth) {
        if (pos_ >= bytes_.size()) return end_of_input(what);
        std::uint8_t b = bytes_[pos_++];
        // A zero continuation group would make a second encoding of the same value.
        if (b == 0 && nth != 0)
            return quindarex::err(std::string(what) + ": compact-u16 length is not minimally encoded");
        // Each byte adds seven bits, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * nth);
        bool done = (b & 0x80) == 0;
        if (nth == 2 && !done)
            return quindarex::err(std::string(what) + ": compact-u16 length is longer than three bytes");
        // Three groups can hold 21 bits: FF FF 03 gives 65535 and passes, FF FF 04 gives 81919 and
        // is refused.
        if (value > 0xFFFF) return quindarex::err(std::string(what) + ": compact-u16 length overflows 16 bits");
        if (done) return static_cast<std::uint16_t>(value);
    }
}

quindarex::Result<std::span<const std::uint8_t>> ByteReader::take(std::size_t n, std::string_view what) {
    // Comparing with remaining() avoids pos_ + n, which could wrap for a huge `n`.
    if (n > remaining()) return end_of_input(what);
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
}

}  // namespace quindarex_sdk::tx
