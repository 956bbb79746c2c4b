#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: account statistics, wallet registration.
void register_account_commands(CommandTable& t);

}  // namespace quindarex
