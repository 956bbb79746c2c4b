#pragma once

#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quindarex_sdk::stream {

// One point of a position's PnL history, at the service's time of the update.
struct PnlDataPoint {
    std::uint64_t time_ms = 0;
    std::int64_t profit_units = 0;
    std::uint64_t proceeds_units = 0;
    bool operator==(const PnlDataPoint&) const = default;
};

// One open position, the one record of it from the session's handle to the application's state and the
// interface. The session fills the members its position_opened carries (`position_id` to `opened_at_ms`, the
// PnL members left fresh); the application adds the launch platform, the message's `watched`, mirror source
// and market context, the quote asset, and the PnL of later updates. Members in the order of the record's JSON
// form; `token_program` is the session's alone and never written.
struct PositionInfo {
    std::uint64_t position_id = 0;
    std::string token_account;
    std::string wallet_pubkey;
    std::string mint;
    std::optional<std::string> token_program;
    std::uint64_t tokens = 0;
    std::uint64_t entry_quote_units = 0;
    std::int64_t current_profit_units = 0;
    std::uint64_t current_proceeds_units = 0;
    std::uint64_t last_update_ms = 0;
    // Oldest first. A deque: once the history is full, each update drops its oldest point, which a vector would
    // pay for by moving every other point.
    std::deque<PnlDataPoint> pnl_history;
    std::optional<std::string> token_name;
    std::optional<std::string> token_symbol;
    std::optional<std::uint8_t> token_decimals;
    // The venue's display name in lower case ("pumpfun", "raydiumcpmm"), present with a market context.
    std::optional<std::string> market_type;
    std::optional<std::string> launch_platform;
    std::optional<std::uint64_t> token_price_quote;
    std::optional<std::uint64_t> market_cap_quote;
    std::optional<std::uint64_t> pool_liquidity_quote;
    std::optional<std::uint64_t> opened_at_ms;
    std::optional<std::string> liquidity_trend;
    bool watched = false;
    std::optional<std::string> mirror_source;
    std::optional<std::string> quote_asset;
    std::optional<nlohmann::json> market_context;
    bool operator==(const PositionInfo&) const = default;
};

}  // namespace quindarex_sdk::stream
