#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quindarex {

// One open position as the stream session records it (filled by the stream client).
struct PositionInfo {
    std::uint64_t position_id = 0;
    std::string wallet_pubkey;
    std::string mint;
    std::uint64_t tokens = 0;
    std::optional<nlohmann::json> market_context;
};

}  // namespace quindarex
