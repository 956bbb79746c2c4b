#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/swap/swap_token.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex::swap {

// The trade commands answer the transaction's signature; the interface receives it as {"signature": ...}.
Task<Result<std::string>> quick_buy(SharedStatePtr state, std::string mint, double amount, std::string input,
                                    std::uint16_t slippage_bps);
Task<Result<std::string>> buy_more(SharedStatePtr state, std::uint64_t position_id, std::uint64_t amount_units);
// Marks the position in `sells_in_flight` for as long as the sell runs, on every outcome.
Task<Result<std::string>> partial_sell(SharedStatePtr state, std::uint64_t position_id, std::uint32_t pct);

// The API's quote, passed through for its content (keys sorted, see by_content).
Task<Result<json::Value>> get_swap_quote(SharedStatePtr state, std::string input_mint, std::string output_mint,
                                         std::uint64_t amount, std::uint16_t slippage_bps);
// Always submitted to the JSON-RPC endpoint, whatever send mode is configured; the quote goes on for its content.
Task<Result<std::string>> execute_swap(SharedStatePtr state, std::string from_pubkey, json::Value quote_response);
// Every failure except a transport one answers an empty list.
Task<Result<std::vector<SwapToken>>> search_tokens(SharedStatePtr state, std::string query);

}  // namespace quindarex::swap
