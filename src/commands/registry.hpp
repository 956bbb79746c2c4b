#pragma once

#include "lib/command.hpp"

namespace quindarex {

// One registration function per command family; each adds its own commands to the table.
void register_config_commands(CommandTable& t);     // get_config, load_config, save_config, settings changes
void register_wallet_commands(CommandTable& t);     // keystore wallets
void register_biometric_commands(CommandTable& t);  // keychain passphrase and biometric unlock
void register_swap_commands(CommandTable& t);       // buy, sell, swaps, token search
void register_transfer_commands(CommandTable& t);   // SOL and SPL transfers, balances
void register_stream_commands(CommandTable& t);     // stream connection and positions
void register_portfolio_commands(CommandTable& t);  // market data
void register_account_commands(CommandTable& t);    // account statistics, wallet registration
void register_error_log_commands(CommandTable& t);
void register_activity_commands(CommandTable& t);
void register_notify_commands(CommandTable& t);
void register_tray_commands(CommandTable& t);

inline void register_all_commands(CommandTable& t) {
    register_config_commands(t);
    register_wallet_commands(t);
    register_biometric_commands(t);
    register_swap_commands(t);
    register_transfer_commands(t);
    register_stream_commands(t);
    register_portfolio_commands(t);
    register_account_commands(t);
    register_error_log_commands(t);
    register_activity_commands(t);
    register_notify_commands(t);
    register_tray_commands(t);
}

}  // namespace quindarex
