#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "stream_protocol/strategy_config.hpp"

namespace quindarex_sdk::stream {

// Capacity of the queue from the settings commands to the session task.
inline constexpr std::size_t kSessionCommandCapacity = 8;

// A new exit strategy for the running session, with the per-position deadline in seconds (0: none).
struct UpdateStrategy {
    quindarex::stream_protocol::StrategyConfigMsg strategy;
    std::uint64_t deadline_secs = 0;
    bool operator==(const UpdateStrategy&) const = default;
};

using SessionCommand = std::variant<UpdateStrategy>;

}  // namespace quindarex_sdk::stream
