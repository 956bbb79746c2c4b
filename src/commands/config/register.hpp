#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: get_config, load_config, save_config, settings changes.
void register_config_commands(CommandTable& t);

}  // namespace quindarex
