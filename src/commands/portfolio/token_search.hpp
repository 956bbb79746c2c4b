#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/portfolio/dex_records.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"

namespace quindarex::portfolio {

// The search reads the same pair type as the price lookup, by its own tables (search_pair_table); the address
// form answers a bare array of pairs.
using DexSearchToken = DexToken;
using DexSearchPair = DexScreenerPair;

struct DexSearchResponse {
    std::optional<std::vector<DexSearchPair>> pairs;
};

// One token found by the DEX search (not the swap search's record of the same name).
struct TokenSearchResult {
    std::string mint;
    std::string name;
    std::string symbol;
    std::optional<double> price_usd;
    std::optional<double> price_change_24h;
    std::optional<double> market_cap;
    std::optional<double> volume_24h;
    std::optional<double> liquidity_usd;
    std::optional<std::string> image_url;
    std::optional<std::string> dex_id;
    std::vector<std::string> labels;
    bool quindarex_supported = false;
    std::optional<std::string> website;
    std::vector<SocialLink> socials;
};

// At most this many tokens are answered, those with the most liquidity.
inline constexpr std::size_t kSearchResults = 20;

// Whether the query is taken as a mint: 32 to 44 characters of the base58 alphabet.
bool is_address_query(std::string_view query);

// The request URL of a trimmed, non-empty query.
std::string search_url(const std::string& dexscreener_base, std::string_view query);

// Sorted by liquidity, highest first (equal liquidity keeps its order), cut to kSearchResults.
std::vector<TokenSearchResult> rank_search_results(std::vector<TokenSearchResult> results);

Task<Result<std::vector<TokenSearchResult>>> search_tokens_dex(std::string dexscreener_base, std::string query);

std::string write_search_results(const std::vector<TokenSearchResult>& results);

}  // namespace quindarex::portfolio

namespace quindarex::json {

template <>
struct Record<portfolio::TokenSearchResult> {
    static const RecordTable<portfolio::TokenSearchResult>& table();
};

}  // namespace quindarex::json
