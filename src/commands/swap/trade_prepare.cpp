/*
 * Builds the request for each trade from the shared state. Each function takes the lock, runs its
 * checks, copies out what it needs, unlocks, and only then formats the JSON body. After the unlock
 * nothing may use the guard or a position iterator, as other coroutines can change the state by
 * then. The partial sell also enters its position in sells_in_flight, which keeps out a second
 * sell until the mark is released.
 */
#include "commands/swap/trade_prepare.hpp"

#include <utility>

#include "core/json/write.hpp"

namespace quindarex::swap {

// Uses the first configured wallet and the caller's slippage; send mode and tip come from the
// configuration.
Task<Result<TradeRequest>> prepare_quick_buy(SharedState& state, std::string mint, double amount, std::string input,
                                             std::uint16_t slippage_bps) {
    auto s = co_await state.lock();
    if (!s->config.api_key) co_return err("API key not configured");
    if (s->config.wallet_pubkeys.empty()) co_return err("No wallet configured");
    TradeRequest r;
    r.api_key = *s->config.api_key;
    r.wallet_pubkey = s->config.wallet_pubkeys.front();
    const std::string send_mode = s->config.send_mode;
    const std::uint64_t tip = s->config.tip_lamports;
    s.unlock();
    r.path = "/v1/buy";
    r.body = quick_buy_body(mint, amount, input, slippage_bps, r.wallet_pubkey, send_mode, tip);
    co_return r;
}

// Buys with the wallet stored on the position, not the first configured one, and takes the
// slippage from the configuration.
Task<Result<TradeRequest>> prepare_buy_more(SharedState& state, std::uint64_t position_id, std::uint64_t amount_units) {
    auto s = co_await state.lock();
    if (!s->config.api_key) co_return err("API key not configured");
    auto it = s->positions.find(position_id);
    if (it == s->positions.end()) co_return err("Position not found");
    TradeRequest r;
    r.api_key = *s->config.api_key;
    r.wallet_pubkey = it->second.wallet_pubkey;
    const std::string mint = it->second.mint;
    const TradeSettings settings{s->config.send_mode, s->config.tip_lamports, s->config.slippage_bps};
    s.unlock();
    r.path = "/v1/buy";
    r.body = buy_more_body(mint, amount_units, r.wallet_pubkey, settings);
    co_return r;
}

Task<Result<PreparedSell>> prepare_partial_sell(SharedStatePtr state, std::uint64_t position_id, std::uint32_t pct) {
    // Tested before the lock, so a bad percentage such as 0 or 101 never waits for the state.
    if (pct < 1 || pct > 100) co_return err("Sell percentage must be between 1 and 100");
    auto ex = co_await asio::this_coro::executor;
    auto s = co_await state->lock();
    // This and the checks below come before the insert, so their error returns leave no mark
    // behind.
    if (s->sells_in_flight.count(position_id)) co_return err("Sell already in progress for this position");
    if (!s->config.api_key) co_return err("API key not configured");
    auto it = s->positions.find(position_id);
    if (it == s->positions.end()) co_return err("Position not found");
    TradeRequest r;
    r.api_key = *s->config.api_key;
    r.wallet_pubkey = it->second.wallet_pubkey;
    const std::string mint = it->second.mint;
    const std::uint64_t tokens = it->second.tokens;
    // The position keeps the stream's market context in the second JSON library's form.
    std::optional<json::Value> market_context;
    if (it->second.market_context) market_context = json::from_nlohmann(*it->second.market_context);
    const TradeSettings settings{s->config.send_mode, s->config.tip_lamports, s->config.slippage_bps};
    // Marked under the same hold of the lock that found it unmarked.
    s->sells_in_flight.insert(position_id);
    PreparedSell out{SellMark(state, ex, position_id)};
    s.unlock();

    const std::uint64_t amount = sell_amount(tokens, pct);
    // The position is marked by now, so the error travels inside PreparedSell; as a plain error it
    // would leave the caller no mark to release. One token at 50 percent comes out as 0 and ends
    // here.
    if (amount == 0) {
        out.request = err("Sell amount too small");
        co_return out;
    }
    r.path = "/v1/sell";
    r.body = partial_sell_body(mint, amount, market_context, r.wallet_pubkey, settings);
    out.request = std::move(r);
    co_return out;
}

}  // namespace quindarex::swap
