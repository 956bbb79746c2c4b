#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex::wallet {

// Standard alphabet with "=" fill.
std::string base64_encode(std::span<const std::uint8_t> bytes);
// Strict: canonical fill, no blanks, zero leftover bits in the last character.
Result<SecretBytes> base64_decode(std::string_view text);

}  // namespace quindarex::wallet
