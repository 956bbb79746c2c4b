#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quindarex {

// Base58 with the Bitcoin alphabet; leading zero bytes become leading '1's.
std::string base58_encode(std::span<const std::uint8_t> bytes);
// True for a non-empty text of the alphabet's characters only: what may stand as an address in a URL path.
bool is_base58_text(std::string_view text);
// nullopt for a character outside the alphabet.
std::optional<std::vector<std::uint8_t>> base58_decode(std::string_view text);

}  // namespace quindarex
