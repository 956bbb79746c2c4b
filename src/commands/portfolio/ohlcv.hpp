#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/portfolio/coin_data.hpp"
#include "commands/portfolio/market_endpoints.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex::portfolio {

// The pool-candle service's period name and the number of periods per candle.
struct GeckoTimeframe {
    std::string_view period;
    unsigned aggregate;
};

// The timeframe table; any text it does not list gives 15 minutes.
GeckoTimeframe gecko_timeframe(std::string_view timeframe);

// Candles of a pool-candle answer: rows of at least six leading numbers, sorted by time (stable).
Result<std::vector<OhlcvCandle>> read_gecko_candles(const std::string& body);

// A signed 64-bit time from a float, truncated toward zero and saturating.
std::int64_t saturating_time(double t);

// The fewest maker candles worth converting with the SOL price.
inline constexpr std::size_t kMinMakerCandles = 5;

// Maker candles in USD when a mint, a key, five candles and a SOL price are at hand, else the pool's candles.
Task<Result<std::vector<OhlcvCandle>>> fetch_ohlcv(SharedStatePtr state, MarketEndpoints endpoints,
                                                   std::string pair_address, std::optional<std::string> mint,
                                                   std::optional<std::string> timeframe,
                                                   std::optional<std::uint32_t> limit);

}  // namespace quindarex::portfolio
