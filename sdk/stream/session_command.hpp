#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "stream_protocol/strategy_config.hpp"

namespace quindarex_sdk::stream {

// Capacity of the queue from the settings commands to the session task.
inline constexpr std::size_t kSessionCommandCapacity = 8;

// A new exit strategy for the running session. With a deadline (seconds, 0: none) it replaces the session's
// client-side deadline; without one the session keeps its own.
struct UpdateStrategy {
    quindarex::stream_protocol::StrategyConfigMsg strategy;
    std::optional<std::uint64_t> deadline_timeout_sec;
    bool operator==(const UpdateStrategy&) const = default;
};

using SessionCommand = std::variant<UpdateStrategy>;

}  // namespace quindarex_sdk::stream
