#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "sdk/tx/fixed_bytes.hpp"

namespace quindarex_sdk::tx {

// Appends wire bytes to a buffer; only a length beyond the compact-u16 range can fail.
class ByteWriter {
public:
    void u8(std::uint8_t b) { out_.push_back(b); }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    template <std::size_t N, class Tag>
    void fixed(const FixedBytes<N, Tag>& v) {
        bytes(v.bytes);
    }
    quindarex::Result<void> compact_u16(std::size_t n, std::string_view what);
    // A compact-u16 length followed by the bytes themselves.
    quindarex::Result<void> byte_vec(std::span<const std::uint8_t> b, std::string_view what);

    const std::vector<std::uint8_t>& data() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace quindarex_sdk::tx
