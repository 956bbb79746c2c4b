#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: market data.
void register_portfolio_commands(CommandTable& t);

}  // namespace quindarex
