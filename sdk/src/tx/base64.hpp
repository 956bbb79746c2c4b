#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quindarex_sdk::tx {

// Standard padded base64 (RFC 4648, "+" and "/"), strict: canonical padding, no whitespace, zero leftover bits.
// The error names the first fault: "Invalid symbol {byte}, offset {i}.", "Invalid padding",
// "Invalid last symbol {byte}, offset {i}." or "Invalid input length".
quindarex::Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace quindarex_sdk::tx
