#pragma once

#include "framework/command.hpp"

namespace quindarex {

// The settings changes that reach a running stream session as well as the file.
Task<CommandAnswer> save_api_key(CommandContext& ctx, const CommandCall& call);
Task<CommandAnswer> update_active_wallets(CommandContext& ctx, const CommandCall& call);
Task<CommandAnswer> update_watch_wallets(CommandContext& ctx, const CommandCall& call);
Task<CommandAnswer> update_strategy(CommandContext& ctx, const CommandCall& call);

}  // namespace quindarex
