#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace quindarex::swap {

// One token of the maker's search answer, passed to the interface with its members in this order.
struct TokenSearchResult {
    std::string address;
    std::string name;
    std::string symbol;
    std::uint8_t decimals = 0;
    std::string logo_uri;  // "logoURI"
    bool operator==(const TokenSearchResult&) const = default;
};

Result<TokenSearchResult> read_token_search_result(const json::Value& v);
// The whole answer, or nothing: one element that fails empties it.
std::vector<TokenSearchResult> read_token_search_results(std::string_view body);
std::string write_token_search_results(const std::vector<TokenSearchResult>& results);

}  // namespace quindarex::swap

namespace quindarex::json {

template <>
struct Record<swap::TokenSearchResult> {
    static const RecordTable<swap::TokenSearchResult>& table();
};

}  // namespace quindarex::json
