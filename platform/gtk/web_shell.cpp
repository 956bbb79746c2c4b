/*
 * Hosts the application's page in a WebKitGTK view and answers what that view asks of the process.
 * The constructor wires the asset scheme, the bridge scripts and the signal handlers; load() then
 * starts the page, whose calls get an error until a dispatcher is set. A call goes from on_message
 * through handle_bridge_message to a PendingReply, which brings the answer back on the main
 * thread. Events go the other way, as script that emit() runs in the page. The callbacks receive
 * the shell as a raw pointer and do not own it.
 */
#include "platform/gtk/web_shell.hpp"

#include <memory>

#include "core/json/write.hpp"
#include "platform/gtk/bridge_protocol.hpp"
#include "platform/gtk/main_thread.hpp"

namespace quindarex::platform::gtk {

namespace {

// The same name stands as the detail of the signal connected in the constructor; the two must
// change together or no message arrives.
constexpr const char* kHandler = "quindarex";
// The channel lives in a script world of its own, which only the bridge's script in the top frame enters: no
// frame of the page, whatever its origin, can post to it.
constexpr const char* kBridgeWorld = "quindarex-bridge";
constexpr const char* kLogDomain = "quindarex";
// Counted over the shell's life: the first three terminations reload the page, the fourth is only
// logged.
constexpr int kMaxReloads = 3;

// A JSON string literal, quotes included, is also a valid JavaScript one, so any text can be
// pasted into a script without ending its literal early.
std::string js_string(std::string_view s) {
    json::Writer w;
    w.string(s);
    return w.take();
}

// Null gives false. substr clamps to the text's length, so a text shorter than the prefix compares
// unequal instead of being read past its end.
bool has_prefix(const char* s, std::string_view prefix) {
    return s && std::string_view(s).substr(0, prefix.size()) == prefix;
}

bool is_outside_link(const char* uri) {
    return has_prefix(uri, "https://") || has_prefix(uri, "http://") || has_prefix(uri, "mailto:");
}

// Holds the page's reply handle and its script context until the answer arrives on the main thread.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    // Both handles are borrowed from the signal's arguments, so each gets its own reference to
    // survive the handler's return.
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    // A copy would drop the same two references a second time; sharing goes through a shared_ptr
    // instead.
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // The page receives the JSON as a plain string value, not as an object.
    void answer(const std::string& text) {
        JSCValue* v = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, v);
        g_object_unref(v);
    }
};

}  // namespace

WebShell::WebShell(Options options) : options_(std::move(options)) {
    context_ = webkit_web_context_new();
    std::string scheme(kScheme);
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), on_scheme_request, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context_),
                                                          scheme.c_str());

    content_ = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no message can come in between and go
    // unheard.
    g_signal_connect(content_, "script-message-with-reply-received::quindarex", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler, kBridgeWorld);
    // The bridge script is added twice: here for the private world that can post messages, and
    // below for the page's own world, where the page's scripts can see its object.
    WebKitUserScript* relay =
        webkit_user_script_new_for_world(options_.bridge_js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, relay);
    webkit_user_script_unref(relay);
    WebKitUserScript* script = webkit_user_script_new(options_.bridge_js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_, nullptr));
    // A new widget's reference is floating; sinking it makes the shell an owner, which the
    // destructor's unref relies on.
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

WebShell::~WebShell() {
    // Disconnected first, because the view or the content manager may outlive these unrefs if
    // something else holds a reference, and would then call into a destroyed shell.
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
    // An event is dropped, not queued, while the view shows no page of the application.
    if (!is_own_uri(webkit_web_view_get_uri(view_))) return;
    // The payload is passed as a quoted text, not as an object: event "tick" with an empty payload
    // gives __emit("tick","null"). The leading test turns the call into nothing when the page has
    // no bridge object yet.
    std::string script = "window.quindarex&&window.quindarex.__emit(" + js_string(event) + "," +
                         js_string(payload_json.empty() ? "null" : payload_json) + ")";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "emitted %.*s", static_cast<int>(event.size()), event.data());
}

void WebShell::set_transparent(bool transparent) {
    // Only the alpha changes; the colour is a near-white of about 246, 246, 248 out of 255.
    GdkRGBA c{0.965, 0.965, 0.973, transparent ? 0.0 : 1.0};
    webkit_web_view_set_background_color(view_, &c);
}

void WebShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<Asset> asset;
    if (is_own_uri(uri) && path && s->options_.assets) {
        // Asset paths are relative to the scheme's root, so "/js/app.js" is looked up as
        // "js/app.js". A bare "/" becomes an empty path, which the source has to answer or refuse.
        std::string_view p(path);
        while (!p.empty() && p.front() == '/') p.remove_prefix(1);
        asset = s->options_.assets(p);
    }
    if (!asset) {
        GError* e = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", path ? path : "");
        webkit_uri_scheme_request_finish_error(request, e);
        g_error_free(e);
        return;
    }
    // g_bytes_new copies the data, so the stream stays readable after the local asset is gone.
    GBytes* bytes = g_bytes_new(asset->data.data(), asset->data.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->data.size()));
    webkit_uri_scheme_response_set_content_type(response, asset->mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request holds what it still needs by now; these calls give up only the local references.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

gboolean WebShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self) {
    auto* s = static_cast<WebShell*>(self);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    // The view's current address is checked for each call, before the message itself is looked at.
    // Every refusal is still answered, so the page's promise does not hang.
    if (!is_own_uri(webkit_web_view_get_uri(s->view_))) {
        pending->answer(bridge_reply(err("Calls are accepted only from the application's own page")));
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        pending->answer(bridge_reply(err("Invalid request: expected a JSON text")));
        return TRUE;
    }
    if (!s->dispatcher_) {
        pending->answer(bridge_reply(err("The backend is not ready")));
        return TRUE;
    }
    // The converted text is allocated for the caller, hence the copy into a string and the g_free.
    char* text = jsc_value_to_string(value);
    std::string message(text ? text : "");
    g_free(text);
    handle_bridge_message(*s->dispatcher_, message, [pending](const std::string& name, std::string answer) mutable {
        // The reply handle and its script context are released on the main thread: the answer takes the only
        // reference along, and what is left here on a runtime thread is empty.
        auto deliver = [pending = std::move(pending), name, answer = std::move(answer)] {
            pending->answer(answer);
            g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "answered %s", name.empty() ? "a malformed call" : name.c_str());
        };
        // An answer produced during the dispatch itself is delivered at once; one from a runtime
        // thread is queued, since WebKit objects may be used only on the main thread.
        if (on_main_thread()) {
            deliver();
        } else {
            post_to_main(std::move(deliver));
        }
    });
    // TRUE tells WebKit that the reply is taken care of, even if it is sent only later.
    return TRUE;
}

gboolean WebShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                    gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // FALSE leaves other decisions, such as those on responses, to WebKit's default handling.
        return FALSE;
    }
    auto* s = static_cast<WebShell*>(self);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        std::string_view u(uri ? uri : "");
        // The two about: addresses belong to empty and inline frames, which load no outside
        // content by themselves.
        if (is_own_uri(uri) || u == "about:blank" || u == "about:srcdoc") {
            webkit_policy_decision_use(d);
            return TRUE;
        }
    }
    // Everything else is refused in the view, new windows included, even for the application's own
    // addresses. A clicked https link then goes to open_external, while the same address reached
    // by a script without a user gesture is simply dropped.
    webkit_policy_decision_ignore(d);
    if (is_outside_link(uri) && webkit_navigation_action_is_user_gesture(action) && s->options_.open_external) {
        s->options_.open_external(uri);
    }
    return TRUE;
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
    webkit_web_view_reload(v);
}

}  // namespace quindarex::platform::gtk
