#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: log_error, get_error_log, clear_error_log.
void register_error_log_commands(CommandTable& t);

}  // namespace quindarex
