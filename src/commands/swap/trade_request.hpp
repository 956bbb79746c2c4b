#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/value.hpp"

namespace quindarex::swap {

// What a trade command hands to the maker-API signing flow once it has read the shared state.
struct TradeRequest {
    std::string api_key;
    std::string path;
    std::string body;  // the request's JSON text
    std::string wallet_pubkey;
};

// The settings every trade body carries.
struct TradeSettings {
    std::string send_mode;
    std::uint64_t tip_lamports = 0;
    std::uint16_t slippage_bps = 0;
};

// The trade bodies as JSON text, their members in ascending key order as the maker's API has always received them.
std::string quick_buy_body(const std::string& mint, double amount, const std::string& input, std::uint16_t slippage_bps,
                           const std::string& user_pubkey, const std::string& send_mode, std::uint64_t tip_lamports);

std::string buy_more_body(const std::string& mint, std::uint64_t amount_units, const std::string& user_pubkey,
                          const TradeSettings& settings);

// The market context is passed on for its content (keys sorted, see by_content); none leaves the member out.
std::string partial_sell_body(const std::string& mint, std::uint64_t amount_tokens,
                              const std::optional<json::Value>& market_context, const std::string& user_pubkey,
                              const TradeSettings& settings);

// tokens × pct / 100 rounded down, formed in 128 bits; pct is 1 to 100, so the result fits 64 bits.
std::uint64_t sell_amount(std::uint64_t tokens, std::uint32_t pct);

}  // namespace quindarex::swap
