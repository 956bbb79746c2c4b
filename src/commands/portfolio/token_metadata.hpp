#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"

namespace quindarex::portfolio {

// One entry of the token list, also the answered record (its members move over unchanged).
struct JupiterToken {
    std::string address;
    std::string name;
    std::string symbol;
    std::uint8_t decimals = 0;
    std::optional<std::string> logo_uri;
};

// The whole list is fetched on every call; this bounds its body, at several times the real list's size.
inline constexpr std::size_t kTokenListMaxBytes = std::size_t{32} << 20;

// The list's entries whose address is one of `mints`, in the list's order.
Task<Result<std::vector<JupiterToken>>> fetch_token_metadata(std::string jupiter_base, std::vector<std::string> mints);

std::string write_token_metadata(const std::vector<JupiterToken>& tokens);

}  // namespace quindarex::portfolio

namespace quindarex::json {

// Read from the token list's entries, written as the answered record with the interface's keys.
template <>
struct Record<portfolio::JupiterToken> {
    static const RecordTable<portfolio::JupiterToken>& table();
};

}  // namespace quindarex::json
