#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: send_notification, get_notification_status.
void register_notify_commands(CommandTable& t);

}  // namespace quindarex
