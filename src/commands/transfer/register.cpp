/*
 * Connects the transfer and balance commands to the functions that do the work. Each handler reads
 * its named arguments, awaits the matching function with the shared state and shapes the outcome
 * as an answer; the first failure ends the handler and becomes its error.
 */
#include "commands/transfer/register.hpp"

#include "commands/transfer/transfer_commands.hpp"

namespace quindarex {

namespace {

using namespace transfer;

Task<CommandAnswer> cmd_send_sol(CommandContext& ctx, const CommandCall& call) {
    // This text is used twice further on: parsed as an address and, unchanged, as the lookup key
    // among the unlocked keypairs.
    QX_CO_TRY(std::string from, arg<std::string>(call, "fromPubkey"));
    QX_CO_TRY(std::string to, arg<std::string>(call, "toAddress"));
    // An integer count of lamports, with no conversion from SOL on the way.
    QX_CO_TRY(std::uint64_t lamports, arg<std::uint64_t>(call, "lamports"));
    QX_CO_TRY(std::string sig, co_await send_sol(ctx.state, std::move(from), std::move(to), lamports));
    co_return answer_signature(sig);
}

Task<CommandAnswer> cmd_send_spl_token(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string from, arg<std::string>(call, "fromPubkey"));
    QX_CO_TRY(std::string to, arg<std::string>(call, "toAddress"));
    QX_CO_TRY(std::string mint, arg<std::string>(call, "mint"));
    QX_CO_TRY(std::uint64_t amount, arg<std::uint64_t>(call, "amount"));
    // Read as one byte and passed along with the raw amount; the amount is not scaled by it here.
    QX_CO_TRY(std::uint8_t decimals, arg<std::uint8_t>(call, "decimals"));
    QX_CO_TRY(std::string sig,
              co_await send_spl_token(ctx.state, std::move(from), std::move(to), std::move(mint), amount, decimals));
    co_return answer_signature(sig);
}

Task<CommandAnswer> cmd_get_sol_balance(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string pubkey, arg<std::string>(call, "pubkey"));
    QX_CO_TRY(std::uint64_t lamports, co_await get_sol_balance(ctx.state, std::move(pubkey)));
    co_return answer_json(lamports);
}

Task<CommandAnswer> cmd_get_token_balances(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string pubkey, arg<std::string>(call, "pubkey"));
    QX_CO_TRY(TokenBalancesResponse r, co_await get_token_balances(ctx.state, std::move(pubkey)));
    // The writer already yields JSON text, so it becomes the answer directly instead of going
    // through answer_json.
    co_return CommandAnswer(write_token_balances(r));
}

}  // namespace

void register_transfer_commands(CommandTable& t) {
    t.add("send_sol", cmd_send_sol);
    t.add("send_spl_token", cmd_send_spl_token);
    t.add("get_sol_balance", cmd_get_sol_balance);
    t.add("get_token_balances", cmd_get_token_balances);
}

}  // namespace quindarex
