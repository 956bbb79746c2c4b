#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/value.hpp"
#include "core/json/write.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex::portfolio {

// One price candle as the interface receives it.
struct OhlcvCandle {
    std::int64_t time = 0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    double volume = 0.0;
    bool operator==(const OhlcvCandle&) const = default;
};

// One candle of the maker's API: prices in SOL per token.
struct ApiCandle {
    std::uint64_t time = 0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    std::uint64_t volume = 0;
};

struct ApiCandlesResponse {
    std::vector<ApiCandle> candles;
};

struct ApiCoinResponse {
    std::vector<ApiCandle> candles;
    std::vector<json::Value> trades;
    std::optional<json::Value> stats;
};

struct TradesResponse {
    std::vector<json::Value> trades;
};

// Time as the same bits read signed, prices unchanged, volume to the nearest float.
OhlcvCandle to_ohlcv(const ApiCandle& c);

void write_candles(json::Writer& w, const std::vector<OhlcvCandle>& candles);
std::string write_candles(const std::vector<OhlcvCandle>& candles);

// A given limit capped, or the default.
std::uint32_t capped_limit(std::optional<std::uint32_t> given, std::uint32_t fallback, std::uint32_t cap);

// "/v1/candles" with mint, resolution and limit, read as ApiCandlesResponse.
Task<Result<ApiCandlesResponse>> fetch_maker_candles(std::string api_key, std::string mint, std::string resolution,
                                                     std::uint32_t limit);

// The commands' answers as JSON text, or their error texts.
Task<Result<std::string>> candles_answer(SharedStatePtr state, std::string mint, std::optional<std::string> resolution,
                                         std::optional<std::uint32_t> limit);
Task<Result<std::string>> coin_snapshot_answer(SharedStatePtr state, std::string mint,
                                               std::optional<std::string> resolution,
                                               std::optional<std::uint32_t> candle_limit,
                                               std::optional<std::uint32_t> trade_limit);
Task<Result<std::string>> mint_stats_answer(SharedStatePtr state, std::string mint);
Task<Result<std::string>> trades_answer(SharedStatePtr state, std::string mint, std::optional<std::uint32_t> limit);

}  // namespace quindarex::portfolio

namespace quindarex::json {

template <>
struct Record<portfolio::OhlcvCandle> {
    static const RecordTable<portfolio::OhlcvCandle>& table();
};

}  // namespace quindarex::json
