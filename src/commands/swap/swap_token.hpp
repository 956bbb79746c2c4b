#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace quindarex::swap {

// One token of the maker's search answer, passed to the interface with its members in this order.
struct SwapToken {
    std::string address;
    std::string name;
    std::string symbol;
    std::uint8_t decimals = 0;
    std::optional<std::string> logo_uri;  // "logoURI": a picture address, or none (null)
    bool operator==(const SwapToken&) const = default;
};

Result<SwapToken> read_token_search_result(const json::Value& v);
// The answer's entries that read; an entry that does not (no address, a member of the wrong kind) is left
// out alone, and an answer that is no list gives none.
std::vector<SwapToken> read_token_search_results(std::string_view body);
std::string write_token_search_results(const std::vector<SwapToken>& results);

}  // namespace quindarex::swap

namespace quindarex::json {

template <>
struct Record<swap::SwapToken> {
    static const RecordTable<swap::SwapToken>& table();
};

}  // namespace quindarex::json
