#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/json/write.hpp"
#include "sdk/stream/position_info.hpp"

namespace quindarex {

// A position keeps at most this many PnL points, the newest ones.
inline constexpr std::size_t kPnlHistoryCap = 1000;

using quindarex_sdk::stream::PnlDataPoint;
using quindarex_sdk::stream::PositionInfo;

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
