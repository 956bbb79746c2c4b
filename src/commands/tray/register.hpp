#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: set_tray_visible.
void register_tray_commands(CommandTable& t);

}  // namespace quindarex
