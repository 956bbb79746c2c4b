#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/dispatcher.hpp"

namespace quindarex::platform::gtk {

// The page sends one JSON text {"cmd": name, "args": {...}} per call; the reply is the JSON text
// {"ok": value} or {"err": text}, which the injected bridge turns into a resolved or rejected promise.
Result<CommandCall> parse_bridge_message(std::string_view text);
std::string bridge_reply(const CommandAnswer& answer);

// Parses, dispatches and answers one message; `reply` runs exactly once, possibly on a runtime thread, with the
// command's name (empty for a malformed message) and the reply text.
using BridgeReply = std::function<void(const std::string& name, std::string reply)>;
void handle_bridge_message(Dispatcher& dispatcher, std::string_view text, BridgeReply reply);

}  // namespace quindarex::platform::gtk
