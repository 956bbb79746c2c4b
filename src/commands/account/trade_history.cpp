#include "commands/account/trade_history.hpp"

#include "core/json/write.hpp"

namespace quindarex::json {

using account::TradeHistoryItem;
using account::TradeHistoryResponse;

Result<TradeHistoryItem> Reader<TradeHistoryItem>::read(const Value& v) {
    using T = TradeHistoryItem;
    static const std::vector<RecordField<T>> fields = {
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
    };
    return read_object_record(v, "TradeHistoryItem", fields, T{});
}

Result<TradeHistoryResponse> Reader<TradeHistoryResponse>::read(const Value& v) {
    using T = TradeHistoryResponse;
    static const std::vector<RecordField<T>> fields = {
        field("trades", Presence::Required, &T::trades),
        field("total", Presence::Nullable, &T::total),
    };
    return read_object_record(v, "TradeHistoryResponse", fields, T{});
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_trade_history(const TradeHistoryResponse& r) {
    json::Writer w;
    w.begin_object();
    w.key("trades").begin_array();
    for (const auto& t : r.trades) {
        w.begin_object();
        w.key("id").integer(t.id);
        w.key("session_id").integer(t.session_id);
        w.key("position_id").integer(t.position_id);
        w.key("wallet_pubkey").string(t.wallet_pubkey);
        w.key("mint").string(t.mint);
        w.key("entry_quote_units").integer(t.entry_quote_units);
        w.key("exit_quote_units").nullable(t.exit_quote_units);
        w.key("profit_quote_units").nullable(t.profit_quote_units);
        w.key("tokens").integer(t.tokens);
        w.key("exit_reason").nullable(t.exit_reason);
        w.key("market_kind").nullable(t.market_kind);
        w.key("strategy_target_profit_pct").nullable(t.strategy_target_profit_pct);
        w.key("strategy_stop_loss_pct").nullable(t.strategy_stop_loss_pct);
        w.key("strategy_trailing_stop_pct").nullable(t.strategy_trailing_stop_pct);
        w.key("opened_at").string(t.opened_at);
        w.key("closed_at").nullable(t.closed_at);
        w.end_object();
    }
    w.end_array();
    w.key("total").nullable(r.total);
    w.end_object();
    return w.take();
}

}  // namespace quindarex::account
