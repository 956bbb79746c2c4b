/*
 * Turns a message text from the page into a call and the command's answer into reply text.
 * handle_bridge_message joins the two: a message that does not parse is answered at once, any
 * other when the call handler runs its callback.
 */
#include "desktop/gtk/bridge_protocol.hpp"

#include "core/json/parse.hpp"
#include "core/json/write.hpp"

namespace quindarex::desktop::gtk {

Result<CommandCall> parse_bridge_message(std::string_view text) {
    auto req = json::parse(text);
    if (!req.ok()) return err("Invalid request: " + req.error());
    // Whatever the request held is wiped when this ends; the call takes its arguments over without a copy.
    struct Wipe {
        // A reference, so the parsed value itself is wiped on every return path below.
        json::Value& v;
        ~Wipe() { v.wipe_strings(); }
    } wipe{*req};
    if (!req->is_object()) return err("Invalid request: expected an object");
    const json::Value* cmd = nullptr;
    json::Value* args = nullptr;
    for (auto& [key, value] : req->members()) {
        // If a key occurs twice, the first one counts.
        if (key == "cmd" && !cmd) cmd = &value;
        if (key == "args" && !args) args = &value;
    }
    if (!cmd || !cmd->is_string()) return err("Invalid request: missing \"cmd\"");
    CommandCall call{cmd->as_string(), json::Value::object()};
    if (args && !args->is_null()) {
        if (!args->is_object()) return err("Invalid request: \"args\" must be an object");
        call.args = std::move(*args);
    }
    return call;
}

std::string bridge_reply(const CommandAnswer& answer) {
    json::Writer w;
    w.begin_object();
    if (answer.ok()) {
        // A successful answer is already JSON text and goes in unquoted; an error is plain text
        // and becomes a JSON string.
        w.key("ok").raw(answer.value());
    } else {
        w.key("err").string(answer.error());
    }
    w.end_object();
    return w.take();
}

void handle_bridge_message(const CallHandler& calls, std::string_view text, BridgeReply reply) {
    auto call = parse_bridge_message(text);
    if (!call.ok()) {
        reply("", bridge_reply(std::move(call).take_error()));
        return;
    }
    // Copied before the call is moved away, as the reply still needs it.
    std::string name = call->name;
    calls(std::move(call).value(), [reply = std::move(reply), name](CommandAnswer a) { reply(name, bridge_reply(a)); });
}

}  // namespace quindarex::desktop::gtk
