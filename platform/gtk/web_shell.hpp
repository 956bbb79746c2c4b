#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/serve.hpp"
#include "framework/dispatcher.hpp"

namespace quindarex::platform::gtk {

// The page's own operations ("plugin:..." keys) after the grant table allowed them; `reply` runs once, on the
// main thread or later from it.
using PluginCall =
    std::function<void(const std::string& key, const json::Value& args, std::function<void(CommandAnswer)> reply)>;

// The web view: serves the interface from the application's own secure scheme, carries the page's calls to the
// dispatcher or the shell's operations, the backend's events to the page, and keeps every frame on that scheme.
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
        // Where the web view keeps local storage and its caches; empty keeps nothing beyond the run.
        std::string data_dir;
    };

    static constexpr std::string_view kScheme = "quindarex-app";
    static constexpr std::string_view kOrigin = "quindarex-app://localhost/";

    explicit WebShell(Options options);
    ~WebShell();
    WebShell(const WebShell&) = delete;
    WebShell& operator=(const WebShell&) = delete;

    GtkWidget* widget() { return GTK_WIDGET(view_); }
    WebKitWebView* view() { return view_; }
    void set_dispatcher(Dispatcher* d) { dispatcher_ = d; }
    void load();
    // Main thread only. payload_json is one JSON text ("null" for none).
    void emit(std::string_view event, const std::string& payload_json);
    void set_transparent(bool transparent);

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
    Dispatcher* dispatcher_ = nullptr;
    std::vector<Subscription> subscriptions_;
    std::uint64_t next_subscription_ = 0;
    Press press_;
    int reloads_ = 0;
};

}  // namespace quindarex::platform::gtk
