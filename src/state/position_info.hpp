#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/json/write.hpp"

namespace quindarex {

// A position keeps at most this many PnL points, the newest ones.
inline constexpr std::size_t kPnlHistoryCap = 1000;

// One point of a position's PnL history, at the service's time of the update.
struct PnlDataPoint {
    std::uint64_t time_ms = 0;
    std::int64_t profit_units = 0;
    std::uint64_t proceeds_units = 0;
    bool operator==(const PnlDataPoint&) const = default;
};

// One open position as the stream session records it; members in the order of its JSON form.
struct PositionInfo {
    std::uint64_t position_id = 0;
    std::string token_account;
    std::string wallet_pubkey;
    std::string mint;
    std::uint64_t tokens = 0;
    std::uint64_t entry_quote_units = 0;
    std::int64_t current_profit_units = 0;
    std::uint64_t current_proceeds_units = 0;
    std::uint64_t last_update_ms = 0;
    std::vector<PnlDataPoint> pnl_history;  // oldest first
    std::optional<std::string> token_name;
    std::optional<std::string> token_symbol;
    std::optional<std::uint8_t> token_decimals;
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
};

// The latest PnL figures of the service: the current values follow the update, a price or market cap the
// update lacks stays as it was, and one point is appended (the oldest dropped past the cap).
void apply_pnl_update(PositionInfo& info, std::int64_t profit_units, std::uint64_t proceeds_units,
                      std::uint64_t server_time_ms, std::optional<std::uint64_t> token_price_quote,
                      std::optional<std::uint64_t> market_cap_quote);

void write_pnl_point(json::Writer& w, const PnlDataPoint& p);
// Declared order; absent optional members are left out, `watched` is always written.
void write_position_info(json::Writer& w, const PositionInfo& info);
std::string position_info_json(const PositionInfo& info);

}  // namespace quindarex
