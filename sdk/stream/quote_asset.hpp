#pragma once

#include <optional>
#include <string>

#include "stream_protocol/market_context.hpp"

namespace quindarex_sdk::stream {

// "USD1" when the first venue record present among meteora_dbc, raydium_launchpad and raydium_cpmm trades
// against one of the two USD stable mints; "SOL" in every other case.
std::string derive_quote_asset(const std::optional<quindarex::stream_protocol::MarketContextMsg>& ctx);

}  // namespace quindarex_sdk::stream
