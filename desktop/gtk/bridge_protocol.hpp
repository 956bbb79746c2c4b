#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/command.hpp"

namespace quindarex::desktop::gtk {

// The wire between the page and the backend (the page half is bridge.js):
// - a call is one JSON text {"cmd": name, "args": {...}}; "args" may be absent or null for a call without
//   arguments. Names that begin with "plugin:" ("plugin:event|listen") are the shell's own operations and pass the
//   grant check first; every other name goes to the backend's call handler.
// - the reply is the JSON text {"ok": value} or {"err": text}; integers keep every digit both ways (a page module
//   that needs them exact reads the reply text itself through `quindarex.call`).
// - events reach the page as {"event": name, "payload": value, "targets": [[eventId, callbackId], ...]}: the
//   subscriptions made with "plugin:event|listen" {event, target, handler: callbackId} (answered by the eventId) and
//   dropped with "plugin:event|unlisten" {event, eventId}.
// The request text carries passphrases and keys: every copy this side owns is wiped once parsed.
Result<CommandCall> parse_bridge_message(std::string_view text);
std::string bridge_reply(const CommandAnswer& answer);

// Carries one call to the backend and answers it exactly once, possibly from another thread; a name the backend
// does not know is answered "Command {name} not found".
using CallHandler = std::function<void(CommandCall call, std::function<void(CommandAnswer)> answer)>;

// Parses, hands on and answers one message; `reply` runs exactly once, possibly on a runtime thread, with the
// command's name (empty for a malformed message) and the reply text.
using BridgeReply = std::function<void(const std::string& name, std::string reply)>;
void handle_bridge_message(const CallHandler& calls, std::string_view text, BridgeReply reply);

}  // namespace quindarex::desktop::gtk
