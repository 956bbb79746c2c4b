#pragma once

#include "desktop/gtk/bridge_protocol.hpp"
#include "desktop/gtk/web_shell.hpp"
#include "framework/dispatcher.hpp"

namespace quindarex::desktop::gtk {

// The shell's calls carried to the dispatcher; a name it does not know is answered "Command {name} not found".
CallHandler dispatcher_calls(Dispatcher& dispatcher);

// The shell's checks answered by the application's standard grant table, for its own page.
GrantCheck standard_grants();

}  // namespace quindarex::desktop::gtk
