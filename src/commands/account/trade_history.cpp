/*
 * Maps one page of trade history between its structs and JSON: the response holds the list of
 * trades and an optional count, and each trade goes through its own table. Nothing is sorted,
 * filtered or added up on the way, so the page keeps the order it arrived in.
 */
#include "commands/account/trade_history.hpp"

namespace quindarex::json {

using account::TradeHistoryItem;
using account::TradeHistoryResponse;

const RecordTable<TradeHistoryItem>& Record<TradeHistoryItem>::table() {
    using T = TradeHistoryItem;
    // The entry amount, token amount and opening time are required, while the exit amount, profit,
    // reason and closing time may be null, so a trade that has no exit yet can still be read. The
    // three strategy percentages are optional one by one: a trade may have a stop loss and no
    // trailing stop.
    static const RecordTable<T> t{
        "TradeHistoryItem",
        RecordForm::Object,
        {
            field("id", Presence::Required, &T::id),
            field("session_id", Presence::Required, &T::session_id),
            field("position_id", Presence::Required, &T::position_id),
            field("wallet_pubkey", Presence::Required, &T::wallet_pubkey),
            field("mint", Presence::Required, &T::mint),
            field("entry_quote_units", Presence::Required, &T::entry_quote_units),
            field("exit_quote_units", Presence::Nullable, &T::exit_quote_units),
            field("profit_quote_units", Presence::Nullable, &T::profit_quote_units),
            field("tokens", Presence::Required, &T::tokens),
            field("exit_reason", Presence::Nullable, &T::exit_reason),
            field("market_kind", Presence::Nullable, &T::market_kind),
            field("strategy_target_profit_pct", Presence::Nullable, &T::strategy_target_profit_pct),
            field("strategy_stop_loss_pct", Presence::Nullable, &T::strategy_stop_loss_pct),
            field("strategy_trailing_stop_pct", Presence::Nullable, &T::strategy_trailing_stop_pct),
            field("opened_at", Presence::Required, &T::opened_at),
            field("closed_at", Presence::Nullable, &T::closed_at),
        }};
    return t;
}

const RecordTable<TradeHistoryResponse>& Record<TradeHistoryResponse>::table() {
    using T = TradeHistoryResponse;
    // An absent total stays absent and is not replaced by the length of `trades`, which counts one
    // page only: a page of 50 trades says nothing about how many there are.
    static const RecordTable<T> t{"TradeHistoryResponse",
                                  RecordForm::Object,
                                  {
                                      field("trades", Presence::Required, &T::trades),
                                      field("total", Presence::Nullable, &T::total),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_trade_history(const TradeHistoryResponse& r) { return json::write(r); }

}  // namespace quindarex::account
