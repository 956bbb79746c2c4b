/*
 * Holds the user's settings as plain value types whose member initializers are the defaults, so a
 * default-constructed AppConfig is already a complete set. AppConfig nests one StrategyConfig,
 * which holds the take-profit levels, and a list of watched wallets. The defaulted comparisons
 * descend member by member through that nesting; a NaN in one of the doubles therefore makes a
 * settings object unequal even to its own copy.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quindarex {

struct TakeProfitLevel {
    double profit_pct = 0.0;
    double sell_pct = 0.0;
    double trailing_stop_pct = 0.0;
    bool operator==(const TakeProfitLevel&) const = default;
};

// The target, stop-loss, trailing and break-even triggers keep the switch apart from the
// percentage, so switching one off does not lose its number; strategy_to_msg combines the two.
struct StrategyConfig {
    bool target_profit_enabled = true;
    double target_profit_pct = 25.0;
    bool stop_loss_enabled = true;
    double stop_loss_pct = 5.0;
    bool trailing_stop_enabled = false;
    double trailing_stop_pct = 0.0;
    std::vector<TakeProfitLevel> take_profit_levels;
    bool liquidity_guard = false;
    bool breakeven_trail_enabled = false;
    double breakeven_trail_pct = 20.0;
    bool operator==(const StrategyConfig&) const = default;
};

struct WatchWalletConfig {
    std::string pubkey;
    std::optional<std::string> label;
    double buy_amount = 0.1;
    double buy_amount_usd1 = 5.0;
    bool enabled = true;
    bool operator==(const WatchWalletConfig&) const = default;
};

std::string default_currency();
std::string default_astralane_region();
std::vector<double> default_quick_buy_sol();
std::vector<double> default_quick_buy_usd1();
std::vector<std::uint32_t> default_quick_sell_pcts();

// The user's settings, kept in the settings file; the application's own compiled-in configuration is
// CompiledConfig. Members in their declared (written) order.
struct AppConfig {
    std::optional<std::string> api_key;
    std::string rpc_url;
    std::vector<std::string> wallet_pubkeys;
    StrategyConfig strategy;
    std::string send_mode = "helius_sender";
    // In lamports, of which 1,000,000,000 make one SOL, so the default is 0.001 SOL.
    std::uint64_t tip_lamports = 1000000;
    std::optional<std::string> astralane_api_key;
    std::string astralane_region = default_astralane_region();
    bool sell_on_graduation = true;
    bool deadline_timeout_enabled = true;
    std::uint64_t deadline_timeout_sec = 120;
    std::string currency = default_currency();
    bool show_usd1 = false;
    bool show_tray_icon = true;
    bool notification_sound = true;
    bool connect_on_startup = true;
    bool sentry_enabled = true;
    std::uint32_t auto_lock_minutes = 0;
    std::vector<double> quick_buy_amounts_sol = default_quick_buy_sol();
    std::vector<double> quick_buy_amounts_usd1 = default_quick_buy_usd1();
    std::vector<std::uint32_t> quick_sell_pcts = default_quick_sell_pcts();
    std::uint16_t slippage_bps = 4000;
    bool mirror_usd1 = false;
    bool separate_mirror = false;
    std::vector<WatchWalletConfig> watch_wallets;

    static AppConfig default_config() { return AppConfig{}; }
    bool operator==(const AppConfig&) const = default;
};

}  // namespace quindarex
