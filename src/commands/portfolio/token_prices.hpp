#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/portfolio/dex_records.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"

namespace quindarex::portfolio {

// Market data of one token, from the pair with the most liquidity.
struct TokenPrice {
    std::string mint;
    std::optional<double> price_usd;
    std::optional<double> price_change_24h;
    std::optional<double> volume_24h;
    std::optional<double> liquidity_usd;
    std::optional<double> market_cap;
    std::optional<double> fdv;
    std::optional<std::string> dex_id;
    std::vector<std::string> labels;
    std::optional<std::string> pair_address;
    std::optional<std::string> image_url;
    bool quindarex_supported = false;
};

using TokenPriceMap = std::unordered_map<std::string, TokenPrice>;

// Folds one pair into the records: a pair with more liquidity, or one that meets a record without a price,
// takes the lead; any supported pair marks its token supported for good.
void merge_price_pair(TokenPriceMap& records, DexScreenerPair pair);

// At most this many mints go into one request.
inline constexpr std::size_t kPriceBatch = 30;

// The records of every token priced by the pairs of `mints`, asked in sequential batches.
Task<Result<std::vector<TokenPrice>>> fetch_token_prices(std::string dexscreener_base, std::vector<std::string> mints);

std::string write_token_prices(const std::vector<TokenPrice>& prices);

}  // namespace quindarex::portfolio

namespace quindarex::json {

template <>
struct Record<portfolio::TokenPrice> {
    static const RecordTable<portfolio::TokenPrice>& table();
};

}  // namespace quindarex::json
