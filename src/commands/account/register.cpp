/*
 * Connects the account commands of the interface to the functions that do the work. A handler
 * reads its arguments from the call, awaits the matching account function and turns the record
 * into JSON text, or answers null where there is nothing to return. A failure at any step ends the
 * handler with that error, so the writers see only complete records. The registration function at
 * the end puts the handlers into the table under the names callers use.
 */
#include "commands/account/register.hpp"

#include "commands/account/account_commands.hpp"
#include "maker_api/wallet_registration.hpp"

namespace quindarex {

namespace {

using namespace account;

// The handler is a coroutine that holds references to its parameters, not copies, so the context
// must stay alive until the task is done with it.
Task<CommandAnswer> cmd_fetch_stats(CommandContext& ctx, const CommandCall&) {
    QX_CO_TRY(AnalyticsStats stats, co_await fetch_stats(ctx.state));
    co_return CommandAnswer(write_analytics_stats(stats));
}

Task<CommandAnswer> cmd_fetch_history(CommandContext& ctx, const CommandCall& call) {
    HistoryFilter filter;
    // The arguments are read one by one before the request starts, so the first one that fails
    // decides the error and nothing is sent. Absent ones stay empty in the filter; the defaults
    // are applied later, in history_query.
    QX_CO_TRY(filter.limit, opt_arg<std::uint32_t>(call, "limit"));
    QX_CO_TRY(filter.offset, opt_arg<std::uint32_t>(call, "offset"));
    QX_CO_TRY(filter.mint, opt_arg<std::string>(call, "mint"));
    QX_CO_TRY(filter.wallet, opt_arg<std::string>(call, "wallet"));
    QX_CO_TRY(TradeHistoryResponse page, co_await fetch_history(ctx.state, std::move(filter)));
    co_return CommandAnswer(write_trade_history(page));
}

Task<CommandAnswer> cmd_fetch_insights(CommandContext& ctx, const CommandCall& call) {
    // An absent period stays empty here, and fetch_insights fills in the default.
    QX_CO_TRY(std::optional<std::string> period, opt_arg<std::string>(call, "period"));
    QX_CO_TRY(InsightsResponse insights, co_await fetch_insights(ctx.state, std::move(period)));
    co_return CommandAnswer(write_insights(insights));
}

Task<CommandAnswer> cmd_fetch_achievements(CommandContext& ctx, const CommandCall&) {
    QX_CO_TRY(AchievementsResponse achievements, co_await fetch_achievements(ctx.state));
    co_return CommandAnswer(write_achievements(achievements));
}

Task<CommandAnswer> cmd_fetch_mirror_stats(CommandContext& ctx, const CommandCall&) {
    QX_CO_TRY(MirrorStatsResponse mirror, co_await fetch_mirror_stats(ctx.state));
    co_return CommandAnswer(write_mirror_stats(mirror));
}

Task<CommandAnswer> cmd_register_wallet(CommandContext& ctx, const CommandCall& call) {
    // The key is required and the label optional; both are read before the registration is
    // awaited.
    QX_CO_TRY(auto wallet, arg<std::string>(call, "walletPubkey"));
    QX_CO_TRY(auto label, opt_arg<std::string>(call, "label"));
    // Success carries no value, so only the error is checked and the answer is null.
    QX_CO_TRY_VOID(co_await account::register_wallet(ctx.state, std::move(wallet), std::move(label)));
    co_return answer_null();
}

Task<CommandAnswer> cmd_unregister_wallet(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto wallet, arg<std::string>(call, "walletPubkey"));
    QX_CO_TRY_VOID(co_await account::unregister_wallet(ctx.state, std::move(wallet)));
    co_return answer_null();
}

}  // namespace

void register_account_commands(CommandTable& t) {
    t.add("fetch_stats", cmd_fetch_stats);
    t.add("fetch_achievements", cmd_fetch_achievements);
    t.add("fetch_mirror_stats", cmd_fetch_mirror_stats);
    t.add("fetch_history", cmd_fetch_history);
    t.add("fetch_insights", cmd_fetch_insights);
    t.add("register_wallet", cmd_register_wallet);
    t.add("unregister_wallet", cmd_unregister_wallet);
}

}  // namespace quindarex
