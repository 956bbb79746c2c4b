/*
 * Hosts the page in a WebKit view and carries traffic both ways. Requests on the application's
 * scheme are answered in on_scheme_request from options_.serve. A message from the page enters at
 * on_message, which parses it and passes it to answer_plugin, after a grant check, or to calls_;
 * the answer returns through a PendingReply on the main thread. Events travel the other way in
 * emit, addressed to the listeners that answer_plugin recorded in subscriptions_, a list that is
 * emptied when a new document commits. Until set_call_handler has run, application commands are
 * answered with an error.
 */
#include "desktop/gtk/web_shell.hpp"

#include <cstring>
#include <memory>
#include <utility>

#include "core/json/write.hpp"
#include "core/secret/secret_bytes.hpp"
#include "desktop/gtk/bridge_protocol.hpp"
#include "desktop/gtk/main_thread.hpp"

namespace quindarex::desktop::gtk {

namespace {

// Must stay equal to the detail after "::" in the signal name the constructor connects to; with a
// different name on_message would not be called.
constexpr const char* kHandler = "quindarex";
// The channel lives in a script world of its own, which only the bridge's script in the top frame enters: no
// frame of the page, whatever its origin, can post to it.
constexpr const char* kBridgeWorld = "quindarex-bridge";
constexpr const char* kLogDomain = "quindarex";
// Counted over the life of the shell, as reloads_ is not set back after a good load: the first
// three ends of the web process reload the page, the fourth leaves it.
constexpr int kMaxReloads = 3;

// A null string has no prefix. substr clamps its length, so a string shorter than the prefix
// compares unequal instead of reading past its end.
bool has_prefix(const char* s, std::string_view prefix) {
    return s && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// Holds the page's reply handle and its script context until the answer arrives on the main thread.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    // Takes a reference of its own on both objects, because WebKit's references may be gone once
    // on_message has returned and the answer can come much later.
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    // The page's objects are released on the main thread. The last reference can go elsewhere: a copy of the
    // answer's callback may still be held on a runtime or helper thread after the answer was posted.
    ~PendingReply() {
        // The pointers are captured by value, since this object no longer exists when the posted
        // function runs.
        run_on_main([r = reply, c = context] {
            webkit_script_message_reply_unref(r);
            g_object_unref(c);
        });
    }
    // A copy would release the same two references a second time. Sharing goes through the
    // shared_ptr made in on_message.
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // Main thread only, as it touches the page's script context. on_message calls it directly for
    // early refusals; later answers reach it through run_on_main.
    void answer(const std::string& text) {
        JSCValue* v = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, v);
        g_object_unref(v);
    }
};

// Empty when the key is missing as well as when its value gives no 64-bit integer, so callers need
// a single check for both.
std::optional<std::int64_t> integer_member(const json::Value& args, std::string_view key) {
    const json::Value* v = args.find(key);
    return v ? v->as_int64() : std::nullopt;
}

}  // namespace

WebShell::WebShell(Options options) : options_(std::move(options)) {
    // The choice is made once, here: an empty data_dir gives an in-memory store, while "/d" keeps
    // data under "/d" and caches under "/d/cache".
    WebKitWebsiteDataManager* data =
        options_.data_dir.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", options_.data_dir.c_str(), "base-cache-directory",
                                              (options_.data_dir + "/cache").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    // The context holds its own reference to the manager, so the local one can go.
    g_object_unref(data);
    std::string scheme(kScheme);
    // Registered before any load can start, with this object as the callback's data; the shell
    // therefore has to outlive the requests it answers.
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // Without this the page would not count as a secure context, and web features reserved for
    // those would be missing.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    content_ = webkit_user_content_manager_new();
    // Connected before the handler is registered, so no message can arrive while nobody listens.
    g_signal_connect(content_, "script-message-with-reply-received::quindarex", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler, kBridgeWorld);
    // First of two injections of the same script. This one runs in the bridge's world, the one
    // where the message handler is registered.
    WebKitUserScript* relay =
        webkit_user_script_new_for_world(options_.bridge_js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, relay);
    webkit_user_script_unref(relay);
    // Second injection, with no world named, so it runs among the page's own scripts. It finds no
    // message handler there and depends on the relay to reach the shell.
    WebKitUserScript* script = webkit_user_script_new(options_.bridge_js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_, nullptr));
    // A new widget's reference is floating. Sinking it makes the shell an owner in its own right,
    // which the unref in the destructor relies on.
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

WebShell::~WebShell() {
    // Handlers go first: a container may still hold the view after our reference is dropped, and a
    // later signal would then call into a destroyed shell.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(view_);
    g_object_unref(content_);
    g_object_unref(context_);
}

void WebShell::load() {
    std::string uri = std::string(kOrigin) + options_.start_path;
    webkit_web_view_load_uri(view_, uri.c_str());
}

bool WebShell::is_own_uri(const char* uri) { return has_prefix(uri, kOrigin); }

void WebShell::emit(std::string_view event, const std::string& payload_json) {
    // An event raised while the view shows no page, or one from elsewhere, is dropped and not
    // queued.
    if (!is_own_uri(webkit_web_view_get_uri(view_))) return;
    json::Writer w;
    // The payload is inserted as it stands, so it has to be valid JSON already; an empty string is
    // turned into null to keep the message well formed.
    w.begin_object().key("event").string(event).key("payload").raw(payload_json.empty() ? "null" : payload_json);
    w.key("targets").begin_array();
    // Each target is a pair of subscription id and page callback. With listeners 1 (event "a",
    // callback 7) and 2 (event "b", callback 9), emitting "a" gives [[1,7]].
    for (const auto& s : subscriptions_) {
        if (s.event != event) continue;
        w.begin_array().uinteger(s.id).integer(s.callback).end_array();
    }
    w.end_array().end_object();
    json::Writer call;
    // Encoded a second time, now as a string literal: {"event":"a"} becomes "{\"event\":\"a\"}".
    // The script thus receives text, and nothing in a payload can be read as code.
    call.string(w.str());
    std::string script = "window.__quindarexDeliver&&window.__quindarexDeliver(" + call.str() + ")";
    // Evaluated in the bridge's world: the relay hands the message over its private channel.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), kBridgeWorld,
                                        nullptr, nullptr, nullptr, nullptr);
    g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "emitted %.*s", static_cast<int>(event.size()), event.data());
}

void WebShell::set_background(bool dark, bool transparent) {
    GdkRGBA c = dark ? GdkRGBA{40 / 255.0, 43 / 255.0, 51 / 255.0, 1.0} : GdkRGBA{0.965, 0.965, 0.973, 1.0};
    if (transparent) c.alpha = 0.0;
    webkit_web_view_set_background_color(view_, &c);
}

void WebShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    assets::ServedAsset served;
    if (s->options_.serve) {
        served = s->options_.serve(uri ? uri : "");
    } else {
        served.status = 500;
        served.body = "asset not found: ";
    }
    // g_bytes_new copies the body, so the stream stays valid after served goes out of scope.
    GBytes* bytes = g_bytes_new(served.body.data(), served.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(served.body.size()));
    webkit_uri_scheme_response_set_content_type(response, served.content_type.c_str());
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(served.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
    if (served.content_security_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy", served.content_security_policy->c_str());
    }
    // The response takes ownership of the headers, which is why they are not released with the
    // other objects below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Handles the event operations itself and passes other keys to options_.plugins. The caller has
// already checked the grant.
void WebShell::answer_plugin(const std::string& key, const json::Value& args,
                             std::function<void(CommandAnswer)> reply) {
    if (key == "plugin:event|listen") {
        const json::Value* event = args.find("event");
        auto handler = integer_member(args, "handler");
        if (!event || !event->is_string() || !handler) {
            reply(err("invalid args for plugin:event|listen: expected {event, target, handler}"));
            return;
        }
        // Ids start at 1 and are not reused after an unlisten or a page load, so a late unlisten
        // from an old document cannot remove a newer listener.
        std::uint64_t id = ++next_subscription_;
        subscriptions_.push_back(Subscription{id, event->as_string(), *handler});
        reply(std::to_string(id));
        return;
    }
    if (key == "plugin:event|unlisten") {
        auto id = integer_member(args, "eventId");
        if (!id) {
            reply(err("invalid args for plugin:event|unlisten: expected {event, eventId}"));
            return;
        }
        // An unknown id removes nothing and is still answered as a success, so unlistening twice
        // does no harm.
        std::erase_if(subscriptions_, [&](const Subscription& s) { return static_cast<std::int64_t>(s.id) == *id; });
        reply(answer_null());
        return;
    }
    if (key == "plugin:event|emit" || key == "plugin:event|emit_to") {
        const json::Value* event = args.find("event");
        if (!event || !event->is_string()) {
            reply(err("invalid args for " + key + ": expected {event, payload}"));
            return;
        }
        const json::Value* payload = args.find("payload");
        json::Writer w;
        if (payload) {
            w.value(*payload);
        } else {
            w.null();
        }
        // Delivery is started before the reply, and a missing payload has become null by now.
        emit(event->as_string(), w.str());
        reply(answer_null());
        return;
    }
    if (!options_.plugins) {
        reply(err(key + " is not available"));
        return;
    }
    options_.plugins(key, args, std::move(reply));
}

gboolean WebShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    if (!is_own_uri(webkit_web_view_get_uri(s->view_))) {
        pending->answer(bridge_reply(err("Calls are accepted only from the application's own page")));
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        pending->answer(bridge_reply(err("Invalid request: expected a JSON text")));
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    std::string message(text ? text : "");
    // The message may carry secrets, so each plain copy is overwritten before its memory is
    // released.
    if (text) wipe(text, std::strlen(text));
    g_free(text);
    auto call = parse_bridge_message(message);
    wipe(message.data(), message.size());
    if (!call.ok()) {
        pending->answer(bridge_reply(std::move(call).take_error()));
        return TRUE;
    }
    // Copied out because call is moved away for application commands, while deliver may run long
    // after that.
    std::string name = call->name;
    // Can be called from any thread: the reply text is built on the caller's thread and only the
    // finished string crosses to the main thread.
    auto deliver = [pending, name](CommandAnswer a) {
        run_on_main([pending, name, reply = bridge_reply(a)] {
            pending->answer(reply);
            g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "answered %s", name.c_str());
        });
    };
    if (name.rfind("plugin:", 0) == 0) {
        // The page reaching this handler is the top frame of this view, on the application's own origin.
        auto allowed = s->options_.grants.call ? s->options_.grants.call(name, s->options_.window_label)
                                               : Result<void>(err(name + " not allowed: no permission grants it"));
        if (!allowed.ok()) {
            call->args.wipe_strings();
            deliver(std::move(allowed).take_error());
            return TRUE;
        }
        // The arguments are passed by reference and wiped right after the call, so an operation
        // that finishes later must copy what it needs before returning.
        s->answer_plugin(name, call->args, deliver);
        call->args.wipe_strings();
        return TRUE;
    }
    if (!s->calls_) {
        call->args.wipe_strings();
        deliver(err("The backend is not ready"));
        return TRUE;
    }
    s->calls_(std::move(call).value(), deliver);
    return TRUE;
}

gboolean WebShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                    gpointer self) {
    // Other decisions, such as those on responses, are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* s = static_cast<WebShell*>(self);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string u(uri ? uri : "");
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        if (is_own_uri(uri) || u == "about:blank" || u == "about:srcdoc") {
            webkit_policy_decision_use(d);
            return TRUE;
        }
    }
    // Foreign addresses end here, and so does every request for a new window, even one to the
    // application's own origin.
    webkit_policy_decision_ignore(d);
    // The page never leaves its origin: an outside link the user clicked (one that would open a new window above
    // all) goes to the opener and its scope instead.
    if (webkit_navigation_action_is_user_gesture(action) && s->options_.open_external && s->options_.grants.open &&
        s->options_.grants.open(u).ok()) {
        s->options_.open_external(u);
    }
    return TRUE;
}

void WebShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    // A new document has none of the old one's callbacks.
    if (event == WEBKIT_LOAD_COMMITTED) s->subscriptions_.clear();
    if (event == WEBKIT_LOAD_FINISHED && s->options_.after_first_load) {
        // Taken out before it runs, so that it runs once whatever loads follow.
        auto once = std::exchange(s->options_.after_first_load, nullptr);
        once();
    }
}

gboolean WebShell::on_button_press(GtkWidget*, GdkEventButton* e, gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    if (e->type == GDK_BUTTON_PRESS && e->button == GDK_BUTTON_PRIMARY) {
        s->press_ =
            Press{static_cast<int>(e->button), static_cast<int>(e->x_root), static_cast<int>(e->y_root), e->time, true};
    }
    // FALSE lets the press travel on to WebKit; TRUE would make the page deaf to clicks.
    return FALSE;
}

void WebShell::on_title(GObject* v, GParamSpec*, gpointer) {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(v));
    g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "page title: %s", title ? title : "");
}

void WebShell::on_web_process_terminated(WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    // A page that keeps crashing its process is not reloaded for ever.
    if (++s->reloads_ > kMaxReloads) {
        g_log(kLogDomain, G_LOG_LEVEL_WARNING, "the page's process ended (reason %d)", static_cast<int>(reason));
        return;
    }
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "the page's process ended (reason %d); reloading", static_cast<int>(reason));
    // The reload commits a new document, at which point on_load_changed drops the listeners of the
    // page that died.
    webkit_web_view_reload(v);
}

}  // namespace quindarex::desktop::gtk
