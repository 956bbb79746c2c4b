#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/encoding/base58.hpp"
#include "core/result.hpp"

namespace quindarex_sdk::tx {

// A fixed-length byte value of the wire format; the tag keeps addresses, hashes and signatures apart.
template <std::size_t N, class Tag>
struct FixedBytes {
    static constexpr std::size_t size = N;
    std::array<std::uint8_t, N> bytes{};

    static FixedBytes from(std::span<const std::uint8_t, N> b) {
        FixedBytes v;
        for (std::size_t i = 0; i < N; ++i) v.bytes[i] = b[i];
        return v;
    }
    static FixedBytes from(const std::array<std::uint8_t, N>& b) { return FixedBytes{b}; }

    // Texts of the usual address parser: longer than the longest possible encoding or decoding to another
    // length is "String is the wrong size", a character outside the alphabet "Invalid Base58 string".
    static quindarex::Result<FixedBytes> from_base58(std::string_view text) {
        constexpr std::size_t max_chars = N == 32 ? 44 : 88;
        if (text.size() > max_chars) return quindarex::err("String is the wrong size");
        auto decoded = quindarex::base58_decode(text);
        if (!decoded) return quindarex::err("Invalid Base58 string");
        if (decoded->size() != N) return quindarex::err("String is the wrong size");
        FixedBytes v;
        for (std::size_t i = 0; i < N; ++i) v.bytes[i] = (*decoded)[i];
        return v;
    }

    std::string to_base58() const { return quindarex::base58_encode(bytes); }
    const std::uint8_t* data() const { return bytes.data(); }
    std::uint8_t* data() { return bytes.data(); }

    friend bool operator==(const FixedBytes&, const FixedBytes&) = default;
    friend auto operator<=>(const FixedBytes&, const FixedBytes&) = default;
};

}  // namespace quindarex_sdk::tx
