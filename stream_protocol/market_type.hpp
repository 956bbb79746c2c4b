#pragma once

#include <array>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace quindarex::stream_protocol {

// The venue of a token's market, in declared order.
enum class MarketTypeMsg { PumpFun, PumpSwap, MeteoraDbc, MeteoraDammV2, RaydiumLaunchpad, RaydiumCpmm };

inline constexpr std::array<MarketTypeMsg, 6> kMarketTypes = {
    MarketTypeMsg::PumpFun,       MarketTypeMsg::PumpSwap,         MarketTypeMsg::MeteoraDbc,
    MarketTypeMsg::MeteoraDammV2, MarketTypeMsg::RaydiumLaunchpad, MarketTypeMsg::RaydiumCpmm,
};

// "pump_fun", "pump_swap", ...
std::string_view wire_name(MarketTypeMsg t);
// "PumpFun", "PumpSwap", ...
std::string_view display_name(MarketTypeMsg t);

// A wire name, or a map of one wire name to null or {}.
Result<MarketTypeMsg> decode_market_type(const json::Value& v);

}  // namespace quindarex::stream_protocol
