#pragma once

#include <cstdint>

#include "core/result.hpp"
#include "stream_protocol/strategy_config.hpp"

namespace quindarex_sdk::stream {

// The three thresholds must be finite and not negative, and with no deadline at least one must be above zero.
// Failures are protocol errors ("protocol error: strategy.stop_loss_pct must be >= 0").
quindarex::Result<void> validate_strategy_thresholds(const quindarex::stream_protocol::StrategyConfigMsg& strategy,
                                                     std::uint64_t deadline_timeout_sec);

}  // namespace quindarex_sdk::stream
