#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app_context/app_context.hpp"
#include "desktop/gtk/page_plugins.hpp"
#include "desktop/gtk/web_shell.hpp"
#include "desktop/gtk/window_state.hpp"
#include "platform/app.hpp"

namespace quindarex::desktop::gtk {

// Whether GTK's settings ask for the dark appearance, which the page's colour scheme follows.
bool appearance_is_dark(GtkSettings* settings);

// The window "main": a GTK window around the web view. Sizes are physical pixels; callable from any thread.
class GtkMainWindow : public platform::Window {
public:
    // `state_file` is where the size and place are remembered; empty remembers nothing.
    GtkMainWindow(GtkApplication* app, const WindowConfig& config, std::filesystem::path state_file, WebShell& shell);
    ~GtkMainWindow() override;

    std::optional<platform::WindowSize> outer_size() override;
    std::optional<double> scale_factor() override;
    Result<void> set_size(platform::WindowSize size) override;
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override;
    // Translucent where a compositor can blend the window, opaque otherwise; either way a success.
    Result<void> apply_vibrancy() override;
    void on_close_requested(std::function<bool()> handler) override;

    GtkWindow* gtk_window() { return window_; }
    bool translucent() const { return translucent_; }
    // Main thread only.
    Result<void> save_state();
    Result<void> restore_state();

private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    // Paints the window and the web view in the appearance GTK's settings give now.
    void apply_appearance();

    std::string label_;
    std::filesystem::path state_file_;
    guint save_timer_ = 0;
    GtkWindow* window_ = nullptr;
    WebShell& shell_;
    std::mutex m_;
    std::function<bool()> close_handler_;
    bool translucent_ = false;
    bool dark_ = false;
    GtkCssProvider* css_ = nullptr;
};

// The application on GTK: one instance per user session, the event loop on the main thread, the one window.
class GtkPlatformApp : public platform::App {
public:
    // `application_id` names the instance on the session bus; the window's size and place are kept in `state_file`.
    GtkPlatformApp(std::string application_id, WindowConfig window, std::filesystem::path state_file,
                   WebShell::Options shell_options, DeepLinks& links);
    ~GtkPlatformApp() override;

    // Registers the instance with the session; false when another instance already runs: it was handed the
    // command line (the deep links in it) and asked to re-open.
    bool claim_instance(int argc, char** argv);
    // Where the page's application commands go, from the moment the page exists.
    void set_call_handler(CallHandler calls);
    // Runs the event loop; `setup` runs once, when the window exists and before it is shown.
    int run(int argc, char** argv, std::function<void()> setup);

    void emit(std::string_view event, std::string payload_json) override;
    platform::Window* window(std::string_view label) override;
    void run_on_main(std::function<void()> f) override;
    void on_reopen(std::function<void()> handler) override;
    [[noreturn]] void exit(int code) override;

    GtkApplication* gtk_app() { return app_; }
    GtkMainWindow* main_window() { return window_.get(); }
    WebShell& shell() { return *shell_; }

private:
    static void on_activate(GApplication*, gpointer self);
    static void on_open(GApplication*, GFile** files, gint n, const gchar* hint, gpointer self);
    void connect_signals();

    std::string application_id_;
    WindowConfig window_config_;
    std::filesystem::path state_file_;
    DeepLinks& links_;
    GtkApplication* app_ = nullptr;
    std::unique_ptr<WebShell> shell_;
    WebShell::Options shell_options_;
    std::unique_ptr<GtkMainWindow> window_;
    std::function<void()> setup_;
    CallHandler calls_;
    std::mutex m_;
    std::function<void()> reopen_;
};

}  // namespace quindarex::desktop::gtk
