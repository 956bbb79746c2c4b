#include "commands/registry.hpp"

namespace quindarex {

namespace {

// Account statistics are not built yet: each command checks its arguments, then says it is not available.
Task<CommandAnswer> no_arguments(CommandContext&, const CommandCall& call) { co_return not_available(call); }

Task<CommandAnswer> fetch_history(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto limit, opt_arg<std::uint32_t>(call, "limit"));
    QX_CO_TRY(auto offset, opt_arg<std::uint32_t>(call, "offset"));
    QX_CO_TRY(auto mint, opt_arg<std::string>(call, "mint"));
    QX_CO_TRY(auto wallet, opt_arg<std::string>(call, "wallet"));
    (void)limit, (void)offset, (void)mint, (void)wallet;
    co_return not_available(call);
}

Task<CommandAnswer> fetch_insights(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto period, opt_arg<std::string>(call, "period"));
    (void)period;
    co_return not_available(call);
}

Task<CommandAnswer> register_wallet(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto wallet, arg<std::string>(call, "walletPubkey"));
    QX_CO_TRY(auto label, opt_arg<std::string>(call, "label"));
    (void)wallet, (void)label;
    co_return not_available(call);
}

Task<CommandAnswer> unregister_wallet(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto wallet, arg<std::string>(call, "walletPubkey"));
    (void)wallet;
    co_return not_available(call);
}

}  // namespace

void register_account_commands(CommandTable& t) {
    t.add("fetch_stats", no_arguments);
    t.add("fetch_achievements", no_arguments);
    t.add("fetch_mirror_stats", no_arguments);
    t.add("fetch_history", fetch_history);
    t.add("fetch_insights", fetch_insights);
    t.add("register_wallet", register_wallet);
    t.add("unregister_wallet", unregister_wallet);
}

}  // namespace quindarex
