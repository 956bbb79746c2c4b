#include "commands/registry.hpp"

namespace quindarex {

// save_api_key, update_active_wallets, update_watch_wallets and update_strategy join here with the
// stream protocol; until then the dispatcher answers them as not available.
void register_settings_change_commands(CommandTable&) {}

}  // namespace quindarex
