#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_context/app_context.hpp"
#include "app_context/grants.hpp"
#include "desktop/gtk/web_shell.hpp"
#include "framework/command.hpp"

namespace quindarex::desktop::gtk {

// The deep links of this run: the ones that started the application, kept for the page's query at start.
class DeepLinks {
public:
    // Only URLs of the application's own scheme count as deep links.
    static std::vector<std::string> of_scheme(const std::vector<std::string>& urls);
    void set_start(std::vector<std::string> urls);
    std::optional<std::vector<std::string>> current() const;

private:
    mutable std::mutex m_;
    std::optional<std::vector<std::string>> start_;
};

// The page's own operations on GTK, called once the grant table allowed them, on the main thread.
class PagePlugins {
public:
    struct Hooks {
        std::function<GtkWindow*()> window;
        std::function<const WebShell::Press*()> last_press;
        // Hands the URL to the desktop's opener; `done` gets the opener's outcome, on any thread.
        std::function<void(const std::string& url, std::function<void(Result<void>)> done)> open_url;
        std::function<void()> restart;
        // The updater's operations by name ("check", "download_and_install"); the answer may come on any thread.
        std::function<void(const std::string& name, const json::Value& args, std::function<void(CommandAnswer)>)>
            updater;
        std::function<void(int code)> exit;
        std::function<Result<void>()> save_window_state;
        std::function<Result<void>()> restore_window_state;
        // Answers the chosen path, or nothing when the user cancelled; replaces the dialog in tests.
        std::function<void(const std::string& suggested, std::function<void(std::optional<std::string>)>)> save_dialog;
    };

    PagePlugins(const AppContext& context, DeepLinks& links, Hooks hooks);
    void call(const std::string& key, const json::Value& args, std::function<void(CommandAnswer)> reply);
    DialogScope& scope() { return scope_; }

    static constexpr const char* kWindowStateFile = ".window-state.json";

private:
    void save(const json::Value& args, std::function<void(CommandAnswer)> reply);
    CommandAnswer write_text_file(const json::Value& args);

    const AppContext& context_;
    DeepLinks& links_;
    Hooks hooks_;
    DialogScope scope_;
};

// The GTK file chooser for "save", modal over the window.
void run_save_dialog(GtkWindow* parent, const std::string& suggested,
                     std::function<void(std::optional<std::string>)> done);

}  // namespace quindarex::desktop::gtk
