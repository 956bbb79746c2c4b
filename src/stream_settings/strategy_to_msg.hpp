#pragma once

#include "state/app_config.hpp"
#include "stream_protocol/strategy_config.hpp"

namespace quindarex {

// The strategy as the stream service takes it: a trigger switched off travels as 0.0, the ladder and the
// liquidity guard as they stand. Nothing is validated or rounded here.
stream_protocol::StrategyConfigMsg strategy_to_msg(const StrategyConfig& strategy, bool sell_on_graduation);

}  // namespace quindarex
