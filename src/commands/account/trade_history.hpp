#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"

namespace quindarex::account {

// One trade of the history page, amounts in the service's units, times and reasons in its wording.
struct TradeHistoryItem {
    std::int64_t id = 0;
    std::int64_t session_id = 0;
    std::int64_t position_id = 0;
    std::string wallet_pubkey;
    std::string mint;
    std::int64_t entry_quote_units = 0;
    std::optional<std::int64_t> exit_quote_units;
    std::optional<std::int64_t> profit_quote_units;
    std::int64_t tokens = 0;
    std::optional<std::string> exit_reason;
    std::optional<std::string> market_kind;
    std::optional<double> strategy_target_profit_pct;
    std::optional<double> strategy_stop_loss_pct;
    std::optional<double> strategy_trailing_stop_pct;
    std::string opened_at;
    std::optional<std::string> closed_at;
};

// One page of trades in the service's order, with the service's count when it gives one.
struct TradeHistoryResponse {
    std::vector<TradeHistoryItem> trades;
    std::optional<std::int64_t> total;
};

// Compact JSON in declared order; absent optionals and non-finite percentages as null.
std::string write_trade_history(const TradeHistoryResponse& r);

}  // namespace quindarex::account

namespace quindarex::json {

template <>
struct Record<account::TradeHistoryItem> {
    static const RecordTable<account::TradeHistoryItem>& table();
};
template <>
struct Record<account::TradeHistoryResponse> {
    static const RecordTable<account::TradeHistoryResponse>& table();
};

}  // namespace quindarex::json
