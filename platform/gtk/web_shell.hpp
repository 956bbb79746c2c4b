#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "lib/dispatcher.hpp"
#include "platform/gtk/assets.hpp"

namespace quindarex::platform::gtk {

// The web view: serves the interface from the application's own secure scheme, carries the page's calls to the
// dispatcher and the backend's events to the page, and keeps every frame on that scheme.
class WebShell {
public:
    struct Options {
        AssetSource assets;
        std::string bridge_js;
        std::string start_path = "index.html";
        // Opens an outside link (http, https, mailto) in the user's browser.
        std::function<void(const std::string& uri)> open_external;
    };

    static constexpr std::string_view kScheme = "quindarex";
    static constexpr std::string_view kOrigin = "quindarex://app/";

    explicit WebShell(Options options);
    ~WebShell();
    WebShell(const WebShell&) = delete;
    WebShell& operator=(const WebShell&) = delete;

    GtkWidget* widget() { return GTK_WIDGET(view_); }
    WebKitWebView* view() { return view_; }
    void set_dispatcher(Dispatcher* d) { dispatcher_ = d; }
    void load();
    // Main thread only.
    void emit(std::string_view event, const std::string& payload_json);
    void set_transparent(bool transparent);

    // True for a URI of the application's own origin.
    static bool is_own_uri(const char* uri);

private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_message(WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView* v, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_title(GObject* v, GParamSpec*, gpointer self);
    static void on_web_process_terminated(WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer self);

    Options options_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    Dispatcher* dispatcher_ = nullptr;
    int reloads_ = 0;
};

}  // namespace quindarex::platform::gtk
