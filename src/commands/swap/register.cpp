/*
 * Connects command names to the swap functions. A handler reads its arguments from the call by
 * name, awaits the function of the same task with the shared state, and wraps the result as an
 * answer. The first argument or step that fails ends the handler with that error, so no trade
 * starts on a partly read call.
 */
#include "commands/swap/register.hpp"

#include "commands/swap/swap_commands.hpp"

namespace quindarex {

namespace {

using namespace swap;

// The names in quotes are the caller's spelling, as `slippageBps`, and must match it exactly. The
// order of reading decides which error is answered when several arguments are bad.
Task<CommandAnswer> cmd_quick_buy(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(double amount, arg<double>(call, "amount"));
    QX_CO_TRY(std::string input, arg<std::string>(call, "input"));
    QX_CO_TRY(std::uint16_t slippage, arg<std::uint16_t>(call, "slippageBps"));
    QX_CO_TRY(std::string sig, co_await quick_buy(ctx.state, std::move(mint), amount, std::move(input), slippage));
    co_return answer_signature(sig);
}

// The amount is a whole number of units here, while `quick_buy` takes a floating-point amount
// together with an `input`.
Task<CommandAnswer> cmd_buy_more(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::uint64_t id, arg<std::uint64_t>(call, "positionId"));
    QX_CO_TRY(std::uint64_t units, arg<std::uint64_t>(call, "amountUnits"));
    QX_CO_TRY(std::string sig, co_await buy_more(ctx.state, id, units));
    co_return answer_signature(sig);
}

Task<CommandAnswer> cmd_partial_sell(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::uint64_t id, arg<std::uint64_t>(call, "positionId"));
    QX_CO_TRY(std::uint32_t pct, arg<std::uint32_t>(call, "pct"));
    QX_CO_TRY(std::string sig, co_await partial_sell(ctx.state, id, pct));
    co_return answer_signature(sig);
}

Task<CommandAnswer> cmd_get_swap_quote(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string input_mint, arg<std::string>(call, "inputMint"));
    QX_CO_TRY(std::string output_mint, arg<std::string>(call, "outputMint"));
    QX_CO_TRY(std::uint64_t amount, arg<std::uint64_t>(call, "amount"));
    QX_CO_TRY(std::uint16_t slippage, arg<std::uint16_t>(call, "slippageBps"));
    QX_CO_TRY(json::Value quote,
              co_await get_swap_quote(ctx.state, std::move(input_mint), std::move(output_mint), amount, slippage));
    co_return answer_json(quote);
}

// The quote is taken as plain JSON, so none of its members is checked at this point.
Task<CommandAnswer> cmd_execute_swap(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string from, arg<std::string>(call, "fromPubkey"));
    QX_CO_TRY(json::Value quote, arg<json::Value>(call, "quoteResponse"));
    QX_CO_TRY(std::string sig, co_await execute_swap(ctx.state, std::move(from), std::move(quote)));
    co_return answer_signature(sig);
}

// Answers the written list of tokens, not a signature.
Task<CommandAnswer> cmd_search_tokens(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string query, arg<std::string>(call, "query"));
    QX_CO_TRY(std::vector<SwapToken> found, co_await search_tokens(ctx.state, std::move(query)));
    co_return CommandAnswer(write_token_search_results(found));
}

}  // namespace

// The handlers are local to this source, so a command can be reached only through its entry here.
void register_swap_commands(CommandTable& t) {
    t.add("quick_buy", cmd_quick_buy);
    t.add("buy_more", cmd_buy_more);
    t.add("partial_sell", cmd_partial_sell);
    t.add("get_swap_quote", cmd_get_swap_quote);
    t.add("execute_swap", cmd_execute_swap);
    t.add("search_tokens", cmd_search_tokens);
}

}  // namespace quindarex
