#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: SOL and SPL transfers, balances.
void register_transfer_commands(CommandTable& t);

}  // namespace quindarex
