#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/serve.hpp"
#include "core/result.hpp"
#include "desktop/gtk/bridge_protocol.hpp"

namespace quindarex::desktop::gtk {

// The page's own operations ("plugin:..." keys) after the grant check allowed them; `reply` runs once, on the
// main thread or later from it.
using PluginCall =
    std::function<void(const std::string& key, const json::Value& args, std::function<void(CommandAnswer)> reply)>;

// The permission decisions the shell asks for; whoever builds the shell binds them to its grant table. A check
// that is not handed in refuses.
struct GrantCheck {
    // A call of the shell's own operation `key` ("plugin:...") from the page in the window `label`.
    std::function<Result<void>(std::string_view key, std::string_view label)> call;
    // An outside link on its way to the user's browser.
    std::function<Result<void>(std::string_view url)> open;
};

// The web view: serves the interface from the application's own secure scheme, carries the page's calls to the
// backend's call handler or the shell's operations, the backend's events to the page, and keeps every frame on that
// scheme.
class WebShell {
public:
    struct Options {
        // Answers one request of the page's scheme (the asset store's serving rules).
        std::function<assets::ServedAsset(std::string_view url)> serve;
        std::string bridge_js;
        std::string start_path = "index.html";
        // The label by which grants and events address this view's window.
        std::string window_label = "main";
        // Opens an outside link in the user's browser; only URLs the opener's scope admits reach it.
        std::function<void(const std::string& uri)> open_external;
        PluginCall plugins;
        GrantCheck grants;
        // Where the web view keeps local storage and its caches; empty keeps nothing beyond the run.
        std::string data_dir;
        // Runs once, on the main thread, when the first load of the page has finished (or failed): for work that
        // can wait until the page is up.
        std::function<void()> after_first_load;
    };

    static constexpr std::string_view kScheme = "quindarex-app";
    static constexpr std::string_view kOrigin = "quindarex-app://localhost/";

    explicit WebShell(Options options);
    ~WebShell();
    WebShell(const WebShell&) = delete;
    WebShell& operator=(const WebShell&) = delete;

    GtkWidget* widget() { return GTK_WIDGET(view_); }
    WebKitWebView* view() { return view_; }
    // Where the page's application commands go, from the moment the backend is ready.
    void set_call_handler(CallHandler calls) { calls_ = std::move(calls); }
    void load();
    // Main thread only. payload_json is one JSON text ("null" for none).
    void emit(std::string_view event, const std::string& payload_json);
    // What shows before the page paints, or where it paints nothing: the page's own background in the
    // appearance, or nothing where the window is translucent.
    void set_background(bool dark, bool transparent);

    // True for a URI of the application's own origin.
    static bool is_own_uri(const char* uri);

    // The last primary-button press on the page, for a window drag the page asks for.
    struct Press {
        int button = 0;
        int root_x = 0;
        int root_y = 0;
        std::uint32_t time = 0;
        bool valid = false;
    };
    const Press& last_press() const { return press_; }

private:
    struct Subscription {
        std::uint64_t id;
        std::string event;
        std::int64_t callback;
    };

    void answer_plugin(const std::string& key, const json::Value& args, std::function<void(CommandAnswer)> reply);
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_message(WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView* v, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_load_changed(WebKitWebView* v, WebKitLoadEvent event, gpointer self);
    static gboolean on_button_press(GtkWidget* w, GdkEventButton* e, gpointer self);
    static void on_title(GObject* v, GParamSpec*, gpointer self);
    static void on_web_process_terminated(WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer self);

    Options options_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    CallHandler calls_;
    std::vector<Subscription> subscriptions_;
    std::uint64_t next_subscription_ = 0;
    Press press_;
    int reloads_ = 0;
};

}  // namespace quindarex::desktop::gtk
