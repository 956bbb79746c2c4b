#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: keystore wallets.
void register_wallet_commands(CommandTable& t);

}  // namespace quindarex
