#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: buy, sell, swaps, token search.
void register_swap_commands(CommandTable& t);

}  // namespace quindarex
