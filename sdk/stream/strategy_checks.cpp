/*
 * Checks the thresholds in a fixed order and returns the first fault found, then makes sure that
 * at least one exit condition is active.
 */
#include "sdk/stream/strategy_checks.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "sdk/stream/stream_client_error.hpp"

namespace quindarex_sdk::stream {

quindarex::Result<void> validate_strategy_thresholds(const quindarex::stream_protocol::StrategyConfigMsg& s,
                                                     std::uint64_t deadline_timeout_sec) {
    const std::pair<const char*, double> checks[] = {
        {"strategy.target_profit_pct", s.target_profit_pct},
        {"strategy.stop_loss_pct", s.stop_loss_pct},
        {"strategy.trailing_stop_pct", s.trailing_stop_pct},
    };
    bool any_positive = false;
    for (const auto& [name, value] : checks) {
        // Must precede the sign test: NaN compares false with zero both ways and would otherwise
        // pass as merely unset.
        if (!std::isfinite(value))
            return StreamClientError::protocol(std::string(name) + " must be a finite number").error();
        if (value < 0) return StreamClientError::protocol(std::string(name) + " must be >= 0").error();
        if (value > 0) any_positive = true;
    }
    // Zero means unset. Three zeros with a deadline of 30 pass, while three zeros with a deadline
    // of 0 are refused.
    if (deadline_timeout_sec == 0 && !any_positive) {
        return StreamClientError::protocol(
                   "at least one of strategy.target_profit_pct, strategy.stop_loss_pct, strategy.trailing_stop_pct, or "
                   "deadline_timeout_sec must be > 0")
            .error();
    }
    return quindarex::ok();
}

}  // namespace quindarex_sdk::stream
