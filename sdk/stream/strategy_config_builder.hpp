#pragma once

#include <vector>

#include "stream_protocol/strategy_config.hpp"

namespace quindarex_sdk::stream {

// Builds a StrategyConfigMsg member by member; unset members are 0.0, false and an empty ladder.
// Nothing is validated here: the session validates what it sends.
class StrategyConfigBuilder {
public:
    using Msg = quindarex::stream_protocol::StrategyConfigMsg;
    using Level = quindarex::stream_protocol::TakeProfitLevelMsg;

    StrategyConfigBuilder& target_profit_pct(double v) {
        msg_.target_profit_pct = v;
        return *this;
    }
    StrategyConfigBuilder& stop_loss_pct(double v) {
        msg_.stop_loss_pct = v;
        return *this;
    }
    StrategyConfigBuilder& trailing_stop_pct(double v) {
        msg_.trailing_stop_pct = v;
        return *this;
    }
    StrategyConfigBuilder& sell_on_graduation(bool v) {
        msg_.sell_on_graduation = v;
        return *this;
    }
    StrategyConfigBuilder& liquidity_guard(bool v) {
        msg_.liquidity_guard = v;
        return *this;
    }
    StrategyConfigBuilder& breakeven_trail_pct(double v) {
        msg_.breakeven_trail_pct = v;
        return *this;
    }
    StrategyConfigBuilder& take_profit_levels(std::vector<Level> levels) {
        msg_.take_profit_levels = std::move(levels);
        return *this;
    }

    Msg build() const { return msg_; }

private:
    Msg msg_;
};

}  // namespace quindarex_sdk::stream
