#include "framework/dispatcher.hpp"

#include <algorithm>

#include "core/runtime/runtime.hpp"

namespace quindarex {

const std::array<std::string_view, 61> kCommandNames = {
    // settings
    "get_config",
    "load_config",
    "save_config",
    "save_api_key",
    "update_strategy",
    "update_watch_wallets",
    "update_active_wallets",
    // wallets
    "generate_wallet",
    "unlock_wallet",
    "import_wallet",
    "export_private_key",
    "delete_wallet",
    "list_wallets",
    "has_wallet",
    "lock_wallet",
    "get_wallet_pubkey",
    // biometric unlock
    "biometric_available",
    "biometric_enrolled",
    "disable_biometric_unlock",
    "biometric_unlock",
    "enable_biometric_unlock",
    // trading
    "quick_buy",
    "buy_more",
    "partial_sell",
    "get_swap_quote",
    "execute_swap",
    "search_tokens",
    // transfers
    "get_sol_balance",
    "get_token_balances",
    "send_sol",
    "send_spl_token",
    // stream
    "connect_stream",
    "disconnect_stream",
    "get_positions",
    "get_balances",
    "request_exit_signal",
    "update_position_strategy",
    // market data
    "get_token_prices",
    "get_token_metadata",
    "search_tokens_dex",
    "get_candles",
    "get_ohlcv",
    "get_coin_snapshot",
    "get_mint_stats",
    "get_trades",
    "get_sol_usd_rate",
    // account statistics
    "fetch_stats",
    "fetch_achievements",
    "fetch_mirror_stats",
    "fetch_history",
    "fetch_insights",
    "register_wallet",
    "unregister_wallet",
    // error log
    "log_error",
    "get_error_log",
    "clear_error_log",
    // activity log
    "save_activity_log",
    "load_activity_log",
    // notifications
    "send_notification",
    "get_notification_status",
    // tray
    "set_tray_visible",
};

Error invalid_argument(const CommandCall& call, std::string_view key, std::string_view problem) {
    return err("invalid args `" + std::string(key) + "` for command `" + call.name + "`: " + std::string(problem));
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool Dispatcher::dispatch(CommandCall call, std::function<void(CommandAnswer)> resolve) {
    auto it = std::find(kCommandNames.begin(), kCommandNames.end(), std::string_view(call.name));
    if (it == kCommandNames.end()) {
        // Unknown to this build, but the arguments may still carry a passphrase.
        call.args.wipe_strings();
        return false;
    }
    const CommandFn* fn = table_.find(call.name);
    auto ctx = ctx_;
    spawn_detached(ctx_.executor,
                   [](CommandContext ctx, CommandCall call, const CommandFn* fn,
                      std::function<void(CommandAnswer)> resolve) -> Task<void> {
                       if (!fn) {
                           call.args.wipe_strings();
                           resolve(not_available(call));
                           co_return;
                       }
                       CommandAnswer a = err("Command " + call.name + " failed");
                       try {
                           a = co_await (*fn)(ctx, call);
                       } catch (const std::exception& e) {
                           a = err("Command " + call.name + " failed: " + e.what());
                       }
                       // The arguments may carry a passphrase or a secret key: leave no copy behind.
                       call.args.wipe_strings();
                       resolve(std::move(a));
                   }(std::move(ctx), std::move(call), fn, std::move(resolve)));
    return true;
}

}  // namespace quindarex
