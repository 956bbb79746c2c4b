/*
 * Carries the exit strategy and its ladder steps as plain values, with a WireRecord for each that
 * gives the wire names and the written order. StrategyConfigMsg holds the steps as a nested list
 * in the order given. Neither struct checks ranges or sorts the steps, so that is up to the code
 * that fills or uses them.
 */
#pragma once

#include <tuple>
#include <vector>

#include "stream_protocol/wire_fields.hpp"

namespace quindarex::stream_protocol {

// One step of the take-profit ladder, in percent.
struct TakeProfitLevelMsg {
    double profit_pct = 0.0;
    double sell_pct = 0.0;
    double trailing_stop_pct = 0.0;
    // Compares doubles exactly: 0.1 + 0.2 does not equal 0.3, and a step holding NaN is not even
    // equal to itself.
    bool operator==(const TakeProfitLevelMsg&) const = default;
};

// The exit strategy on the wire, in percent; a trigger switched off travels as 0.
struct StrategyConfigMsg {
    double target_profit_pct = 0.0;
    double stop_loss_pct = 0.0;
    double trailing_stop_pct = 0.0;
    bool sell_on_graduation = false;
    std::vector<TakeProfitLevelMsg> take_profit_levels;
    bool liquidity_guard = false;
    double breakeven_trail_pct = 0.0;
    bool operator==(const StrategyConfigMsg&) const = default;
};

template <>
struct WireRecord<TakeProfitLevelMsg> {
    using R = TakeProfitLevelMsg;
    static constexpr std::string_view expecting = "struct TakeProfitLevelMsg";
    static constexpr auto fields =
        std::make_tuple(member("profit_pct", &R::profit_pct), member("sell_pct", &R::sell_pct),
                        member("trailing_stop_pct", &R::trailing_stop_pct));
};

template <>
struct WireRecord<StrategyConfigMsg> {
    using R = StrategyConfigMsg;
    static constexpr std::string_view expecting = "struct StrategyConfigMsg";
    // Only the ladder is left out, when empty; the other members are written even at 0 or false.
    static constexpr auto fields = std::make_tuple(
        member("target_profit_pct", &R::target_profit_pct), member("stop_loss_pct", &R::stop_loss_pct),
        member("trailing_stop_pct", &R::trailing_stop_pct), member("sell_on_graduation", &R::sell_on_graduation),
        member("take_profit_levels", &R::take_profit_levels, Write::IfNotEmpty),
        member("liquidity_guard", &R::liquidity_guard), member("breakeven_trail_pct", &R::breakeven_trail_pct));
};

}  // namespace quindarex::stream_protocol
