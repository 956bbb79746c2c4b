/*
 * Connects the names of the market-data commands to their handlers. A handler reads its arguments
 * from the call, stops with an error if one cannot be read, and then awaits a portfolio function.
 * For prices, search, metadata, pool candles and the SOL rate, the handler also picks the service
 * base and turns the result into JSON text. The remaining handlers pass the shared state to a
 * function that supplies the whole answer.
 */
#include "commands/portfolio/register.hpp"

#include "commands/portfolio/coin_data.hpp"
#include "commands/portfolio/market_endpoints.hpp"
#include "commands/portfolio/ohlcv.hpp"
#include "commands/portfolio/sol_usd.hpp"
#include "commands/portfolio/token_metadata.hpp"
#include "commands/portfolio/token_prices.hpp"
#include "commands/portfolio/token_search.hpp"
#include "core/json/write.hpp"
#include "tls/client.hpp"

namespace quindarex {

namespace {

using Strings = std::vector<std::string>;
using portfolio::market_endpoints;

Task<CommandAnswer> get_token_prices(CommandContext& ctx, const CommandCall& call) {
    // Arguments are read before anything is sent, so a call with a missing or mistyped one ends
    // here without a network request.
    QX_CO_TRY(auto mints, arg<Strings>(call, "mints"));
    // The bases are worked out anew on each call from ctx.endpoints; no handler keeps them between
    // calls.
    std::string base = market_endpoints(*ctx.endpoints).dexscreener;
    QX_CO_TRY(auto prices, co_await portfolio::fetch_token_prices(std::move(base), std::move(mints)));
    co_return portfolio::write_token_prices(prices);
}

Task<CommandAnswer> search_tokens_dex(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto query, arg<std::string>(call, "query"));
    std::string base = market_endpoints(*ctx.endpoints).dexscreener;
    QX_CO_TRY(auto results, co_await portfolio::search_tokens_dex(std::move(base), std::move(query)));
    co_return portfolio::write_search_results(results);
}

Task<CommandAnswer> get_token_metadata(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto mints, arg<Strings>(call, "mints"));
    std::string base = market_endpoints(*ctx.endpoints).jupiter;
    QX_CO_TRY(auto tokens, co_await portfolio::fetch_token_metadata(std::move(base), std::move(mints)));
    co_return portfolio::write_token_metadata(tokens);
}

Task<CommandAnswer> get_sol_usd_rate(CommandContext& ctx, const CommandCall&) {
    std::string base = market_endpoints(*ctx.endpoints).coingecko;
    std::optional<double> price = co_await portfolio::get_sol_usd(tls::client(), std::move(base));
    // An unavailable price is answered as 0, not as an error or null, so whoever reads this answer
    // has to treat 0 as "unknown".
    co_return json::format_double(price.value_or(0.0));
}

Task<CommandAnswer> get_candles(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    // The optional arguments are handed on as optionals, which leaves the choice of defaults to
    // candles_answer.
    QX_CO_TRY(auto resolution, opt_arg<std::string>(call, "resolution"));
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    co_return co_await portfolio::candles_answer(ctx.state, std::move(mint), std::move(resolution), limit);
}

Task<CommandAnswer> get_ohlcv(CommandContext& ctx, const CommandCall& call) {
    // The argument keys are part of the interface and are matched as text. Here, as with
    // candleLimit and tradeLimit below, they use camel case, unlike the command names.
    QX_CO_TRY(auto pair, arg<std::string>(call, "pairAddress"));
    QX_CO_TRY(auto mint, opt_arg<std::string>(call, "mint"));
    QX_CO_TRY(auto timeframe, opt_arg<std::string>(call, "timeframe"));
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    portfolio::MarketEndpoints endpoints = market_endpoints(*ctx.endpoints);
    // The whole set of endpoints is passed because fetch_ohlcv may need two of them: CoinGecko for
    // the SOL price and GeckoTerminal for the pool's candles.
    QX_CO_TRY(auto candles, co_await portfolio::fetch_ohlcv(ctx.state, std::move(endpoints), std::move(pair),
                                                            std::move(mint), std::move(timeframe), limit));
    co_return portfolio::write_candles(candles);
}

Task<CommandAnswer> get_coin_snapshot(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(auto resolution, opt_arg<std::string>(call, "resolution"));
    // Candles and trades have separate limits, and their order in the call below matters because
    // both have the same type and a swap would still compile.
    QX_CO_TRY(auto candles, opt_arg<std::uint32_t>(call, "candleLimit"));
    QX_CO_TRY(auto trades, opt_arg<std::uint32_t>(call, "tradeLimit"));
    co_return co_await portfolio::coin_snapshot_answer(ctx.state, std::move(mint), std::move(resolution), candles,
                                                       trades);
}

Task<CommandAnswer> get_mint_stats(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    co_return co_await portfolio::mint_stats_answer(ctx.state, std::move(mint));
}

Task<CommandAnswer> get_trades(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    co_return co_await portfolio::trades_answer(ctx.state, std::move(mint), limit);
}

}  // namespace

void register_portfolio_commands(CommandTable& t) {
    // The quoted text is the name under which a command is registered. Renaming a handler function
    // changes nothing for callers, while changing the text does.
    t.add("get_token_prices", get_token_prices);
    t.add("get_token_metadata", get_token_metadata);
    t.add("search_tokens_dex", search_tokens_dex);
    t.add("get_candles", get_candles);
    t.add("get_ohlcv", get_ohlcv);
    t.add("get_coin_snapshot", get_coin_snapshot);
    t.add("get_mint_stats", get_mint_stats);
    t.add("get_trades", get_trades);
    t.add("get_sol_usd_rate", get_sol_usd_rate);
}

}  // namespace quindarex
