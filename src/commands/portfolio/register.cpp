#include "commands/registry.hpp"

namespace quindarex {

namespace {

using Strings = std::vector<std::string>;

// Market data is not built yet: each command checks its arguments, then says it is not available.
Task<CommandAnswer> with_mints(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto mints, arg<Strings>(call, "mints"));
    (void)mints;
    co_return not_available(call);
}

Task<CommandAnswer> search_tokens_dex(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto query, arg<std::string>(call, "query"));
    (void)query;
    co_return not_available(call);
}

Task<CommandAnswer> get_candles(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(auto resolution, opt_arg<std::string>(call, "resolution"));
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    (void)mint, (void)resolution, (void)limit;
    co_return not_available(call);
}

Task<CommandAnswer> get_ohlcv(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto pair, arg<std::string>(call, "pairAddress"));
    QX_CO_TRY(auto mint, opt_arg<std::string>(call, "mint"));
    QX_CO_TRY(auto timeframe, opt_arg<std::string>(call, "timeframe"));
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    (void)pair, (void)mint, (void)timeframe, (void)limit;
    co_return not_available(call);
}

Task<CommandAnswer> get_coin_snapshot(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(auto resolution, opt_arg<std::string>(call, "resolution"));
    QX_CO_TRY(auto candles, opt_arg<std::uint32_t>(call, "candleLimit"));
    QX_CO_TRY(auto trades, opt_arg<std::uint32_t>(call, "tradeLimit"));
    (void)mint, (void)resolution, (void)candles, (void)trades;
    co_return not_available(call);
}

Task<CommandAnswer> get_mint_stats(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    (void)mint;
    co_return not_available(call);
}

Task<CommandAnswer> get_trades(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    (void)mint, (void)limit;
    co_return not_available(call);
}

Task<CommandAnswer> no_arguments(CommandContext&, const CommandCall& call) { co_return not_available(call); }

}  // namespace

void register_portfolio_commands(CommandTable& t) {
    t.add("get_token_prices", with_mints);
    t.add("get_token_metadata", with_mints);
    t.add("search_tokens_dex", search_tokens_dex);
    t.add("get_candles", get_candles);
    t.add("get_ohlcv", get_ohlcv);
    t.add("get_coin_snapshot", get_coin_snapshot);
    t.add("get_mint_stats", get_mint_stats);
    t.add("get_trades", get_trades);
    t.add("get_sol_usd_rate", no_arguments);
}

}  // namespace quindarex
