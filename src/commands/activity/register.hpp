#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: save_activity_log, load_activity_log.
void register_activity_commands(CommandTable& t);

}  // namespace quindarex
