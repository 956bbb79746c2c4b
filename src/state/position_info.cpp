/*
 * Folds profit updates into a position and writes positions as JSON. apply_pnl_update keeps the
 * current figures and the bounded history in step, and write_position_info later puts out both,
 * the history point by point through write_pnl_point. Nothing here takes a lock, so the caller
 * must keep the position from changing during a call.
 */
#include "state/position_info.hpp"

namespace quindarex {

using json::write_if_present;

void apply_pnl_update(PositionInfo& info, std::int64_t profit_units, std::uint64_t proceeds_units,
                      std::uint64_t server_time_ms, std::optional<std::uint64_t> token_price_quote,
                      std::optional<std::uint64_t> market_cap_quote) {
    // server_time_ms is stored but not compared with the previous one, so the history stands in
    // order of arrival.
    info.current_profit_units = profit_units;
    info.current_proceeds_units = proceeds_units;
    info.last_update_ms = server_time_ms;
    if (token_price_quote) info.token_price_quote = token_price_quote;
    if (market_cap_quote) info.market_cap_quote = market_cap_quote;
    // Added at the back and trimmed from the front: with 1000 points held, the next update makes
    // 1001 and the oldest is dropped.
    info.pnl_history.push_back(PnlDataPoint{server_time_ms, profit_units, proceeds_units});
    while (info.pnl_history.size() > kPnlHistoryCap) info.pnl_history.pop_front();
}

void write_pnl_point(json::Writer& w, const PnlDataPoint& p) {
    w.begin_object();
    w.key("time_ms").uinteger(p.time_ms);
    // Signed, unlike its neighbours, because a loss is negative.
    w.key("profit_units").integer(p.profit_units);
    w.key("proceeds_units").uinteger(p.proceeds_units);
    w.end_object();
}

void write_position_info(json::Writer& w, const PositionInfo& info) {
    w.begin_object();
    w.key("position_id").uinteger(info.position_id);
    w.key("token_account").string(info.token_account);
    w.key("wallet_pubkey").string(info.wallet_pubkey);
    w.key("mint").string(info.mint);
    w.key("tokens").uinteger(info.tokens);
    w.key("entry_quote_units").uinteger(info.entry_quote_units);
    w.key("current_profit_units").integer(info.current_profit_units);
    w.key("current_proceeds_units").uinteger(info.current_proceeds_units);
    w.key("last_update_ms").uinteger(info.last_update_ms);
    // Written even when there are no points yet, as an empty array.
    w.key("pnl_history").begin_array();
    for (const auto& p : info.pnl_history) write_pnl_point(w, p);
    w.end_array();
    write_if_present(w, "token_name", info.token_name);
    write_if_present(w, "token_symbol", info.token_symbol);
    write_if_present(w, "token_decimals", info.token_decimals);
    write_if_present(w, "market_type", info.market_type);
    write_if_present(w, "launch_platform", info.launch_platform);
    write_if_present(w, "token_price_quote", info.token_price_quote);
    write_if_present(w, "market_cap_quote", info.market_cap_quote);
    write_if_present(w, "pool_liquidity_quote", info.pool_liquidity_quote);
    write_if_present(w, "opened_at_ms", info.opened_at_ms);
    write_if_present(w, "liquidity_trend", info.liquidity_trend);
    w.key("watched").boolean(info.watched);
    write_if_present(w, "mirror_source", info.mirror_source);
    write_if_present(w, "quote_asset", info.quote_asset);
    // Left out when absent like the optional members above, but tested by hand because it is
    // written through value().
    if (info.market_context) w.key("market_context").value(*info.market_context);
    w.end_object();
}

std::string position_info_json(const PositionInfo& info) {
    json::Writer w;
    write_position_info(w, info);
    return w.take();
}

}  // namespace quindarex
