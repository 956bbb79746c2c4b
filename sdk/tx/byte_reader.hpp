#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "sdk/tx/fixed_bytes.hpp"

namespace quindarex_sdk::tx {

// A read cursor over borrowed wire bytes; every read is bounds-checked and names what it was reading.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool at_end() const { return pos_ == bytes_.size(); }

    quindarex::Result<std::uint8_t> u8(std::string_view what);
    // The standard compact-u16 length: at most three bytes, minimal encoding only.
    quindarex::Result<std::uint16_t> compact_u16(std::string_view what);
    quindarex::Result<std::span<const std::uint8_t>> take(std::size_t n, std::string_view what);

    template <std::size_t N, class Tag>
    quindarex::Result<FixedBytes<N, Tag>> fixed(std::string_view what) {
        QX_TRY(auto span, take(N, what));
        return FixedBytes<N, Tag>::from(span.template first<N>());
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// "unexpected end of input reading {what}"
quindarex::Error end_of_input(std::string_view what);

}  // namespace quindarex_sdk::tx
