#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: stream connection and positions.
void register_stream_commands(CommandTable& t);

}  // namespace quindarex
