#pragma once

#include <cstdint>
#include <string>

#include "commands/swap/trade_request.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"
#include "state/sell_mark.hpp"

namespace quindarex::swap {

// Each reads what its trade needs under one short hold of the state lock and runs the command's checks in
// their order; the lock is released before any network step.
Task<Result<TradeRequest>> prepare_quick_buy(SharedState& state, std::string mint, double amount, std::string input,
                                             std::uint16_t slippage_bps);
Task<Result<TradeRequest>> prepare_buy_more(SharedState& state, std::uint64_t position_id, std::uint64_t amount_units);

// A partial sell that passed its checks: the request to send ("Sell amount too small" when the amount came out
// as 0) and the position's mark, which the caller releases once the sell has ended.
struct PreparedSell {
    SellMark mark;
    Result<TradeRequest> request = err("");
};

Task<Result<PreparedSell>> prepare_partial_sell(SharedStatePtr state, std::uint64_t position_id, std::uint32_t pct);

}  // namespace quindarex::swap
