#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex {

// Standard padded base64 (RFC 4648, "+" and "/", "=" fill).
std::string base64_encode(std::span<const std::uint8_t> bytes);
// The text of whole three-byte groups (`bytes` a multiple of three long), four characters each, written to
// `out`: for mending a stretch of a longer text in place.
void base64_encode_groups(std::span<const std::uint8_t> bytes, char* out);

// Strict decoding: only alphabet bytes, canonical "=" fill, no blanks, zero leftover bits, so every byte string
// has exactly one accepted text. The error names the first fault: "Invalid symbol {byte}, offset {i}.",
// "Invalid input length" (no fill and a length that is not a multiple of 4), "Invalid padding" or
// "Invalid last symbol {byte}, offset {i}.".
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);
// The same rule into wiped memory, for texts whose bytes are decrypted in place.
Result<SecretBytes> base64_decode_secret(std::string_view text);

}  // namespace quindarex
