#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stream_protocol/server_message.hpp"

namespace quindarex_sdk::stream {

// The session's compact record of an open position, taken from its position_opened.
struct PositionHandle {
    std::uint64_t position_id = 0;
    std::string token_account;
    std::string wallet_pubkey;
    std::string mint;
    std::optional<std::string> token_program;
    std::uint64_t tokens = 0;
    std::uint64_t entry_quote_units = 0;
    std::optional<std::string> token_name;
    std::optional<std::string> token_symbol;
    std::optional<std::uint8_t> token_decimals;
    // The venue's display name in lower case ("pumpfun", "raydiumcpmm"), present with a market context.
    std::optional<std::string> market_type;
    std::optional<std::uint64_t> token_price_quote;
    std::optional<std::uint64_t> market_cap_quote;
    std::optional<std::uint64_t> pool_liquidity_quote;
    std::optional<std::uint64_t> opened_at_ms;
    bool operator==(const PositionHandle&) const = default;

    static PositionHandle from_message(const quindarex::stream_protocol::server::PositionOpened& m);
};

}  // namespace quindarex_sdk::stream
