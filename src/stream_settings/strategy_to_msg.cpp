/*
 * Translates the stored strategy into the stream's message, folding each switch and its percentage
 * into one number. With stop_loss_pct 5.0, the message carries 5.0 while stop_loss_enabled is true
 * and 0.0 while it is false.
 */
#include "stream_settings/strategy_to_msg.hpp"

#include "sdk/stream/strategy_config_builder.hpp"

namespace quindarex {

stream_protocol::StrategyConfigMsg strategy_to_msg(const StrategyConfig& s, bool sell_on_graduation) {
    std::vector<stream_protocol::TakeProfitLevelMsg> levels;
    levels.reserve(s.take_profit_levels.size());
    // The three values go by position, so their order must match that of TakeProfitLevelMsg.
    for (const auto& l : s.take_profit_levels) levels.push_back({l.profit_pct, l.sell_pct, l.trailing_stop_pct});
    return quindarex_sdk::stream::StrategyConfigBuilder()
        .target_profit_pct(s.target_profit_enabled ? s.target_profit_pct : 0.0)
        .stop_loss_pct(s.stop_loss_enabled ? s.stop_loss_pct : 0.0)
        .trailing_stop_pct(s.trailing_stop_enabled ? s.trailing_stop_pct : 0.0)
        .sell_on_graduation(sell_on_graduation)
        .take_profit_levels(std::move(levels))
        .liquidity_guard(s.liquidity_guard)
        .breakeven_trail_pct(s.breakeven_trail_enabled ? s.breakeven_trail_pct : 0.0)
        .build();
}

}  // namespace quindarex
