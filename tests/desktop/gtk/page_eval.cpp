/*
 * Both helpers run the default GLib main context on the calling thread, because WebKit reports
 * script results and title changes through it. One starts an asynchronous script and iterates
 * until its callback has stored the text; the other polls the title.
 */
#include "tests/desktop/gtk/page_eval.hpp"

#include <thread>

namespace quindarex::test {

std::string evaluate_in_page(WebKitWebView* view, const std::string& script, std::chrono::milliseconds timeout) {
    struct Out {
        bool done = false;
        std::string text;
    } out;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* v, GAsyncResult* res, gpointer data) {
            auto* o = static_cast<Out*>(data);
            // A script that throws yields no value here, so the text stays empty, yet done is
            // still set below and the wait ends without using up the timeout.
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), res, nullptr)) {
                char* t = jsc_value_to_string(value);
                o->text = t ? t : "";
                g_free(t);
                g_object_unref(value);
            }
            o->done = true;
        },
        &out);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!out.done && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    return out.text;
}

std::string wait_for_title(WebKitWebView* view, const std::string& prefix, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Draining without blocking lets the deadline be checked again after each 5 ms sleep, even
        // while the page is quiet.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        const char* t = webkit_web_view_get_title(view);
        if (t && std::string_view(t).substr(0, prefix.size()) == prefix) return t;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const char* t = webkit_web_view_get_title(view);
    return std::string("timeout; title ") + (t ? t : "");
}

}  // namespace quindarex::test
