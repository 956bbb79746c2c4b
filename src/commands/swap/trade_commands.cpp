/*
 * Runs each trade in two stages: a prepare step checks the shared state and builds the request,
 * then sign_and_send passes it to the maker signing flow. A failed prepare step ends the command
 * before anything is sent. The partial sell also holds a mark on its position, which it gives back
 * after the send.
 */
#include <utility>

#include "commands/swap/swap_commands.hpp"
#include "commands/swap/trade_prepare.hpp"
#include "maker_tx/sign_confirm.hpp"

namespace quindarex::swap {

namespace {

// The references must outlive the suspension; they do because each caller keeps the state and the
// request in its own frame until this finishes.
Task<Result<std::string>> sign_and_send(SharedState& state, const TradeRequest& r) {
    co_return co_await maker_tx::api_post_sign_confirm(state, r.api_key, r.path, r.body, r.wallet_pubkey, true);
}

}  // namespace

Task<Result<std::string>> quick_buy(SharedStatePtr state, std::string mint, double amount, std::string input,
                                    std::uint16_t slippage_bps) {
    QX_CO_TRY(TradeRequest r,
              co_await prepare_quick_buy(*state, std::move(mint), amount, std::move(input), slippage_bps));
    co_return co_await sign_and_send(*state, r);
}

Task<Result<std::string>> buy_more(SharedStatePtr state, std::uint64_t position_id, std::uint64_t amount_units) {
    QX_CO_TRY(TradeRequest r, co_await prepare_buy_more(*state, position_id, amount_units));
    co_return co_await sign_and_send(*state, r);
}

Task<Result<std::string>> partial_sell(SharedStatePtr state, std::uint64_t position_id, std::uint32_t pct) {
    QX_CO_TRY(PreparedSell sell, co_await prepare_partial_sell(state, position_id, pct));
    Result<std::string> outcome = err("");
    if (sell.request.ok()) {
        outcome = co_await sign_and_send(*state, *sell.request);
    } else {
        outcome = std::move(sell.request).take_error();
    }
    // Reached from both branches, since an amount of 0 also arrives with the position marked; a
    // mark left behind would make later sells of the position fail as already in progress.
    co_await sell.mark.release();
    co_return outcome;
}

}  // namespace quindarex::swap
