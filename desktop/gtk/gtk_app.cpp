#include "desktop/gtk/gtk_app.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/json/write.hpp"
#include "desktop/gtk/main_thread.hpp"

namespace quindarex::desktop::gtk {

namespace {

// The window's colours in each appearance: its background is the page's (so nothing light shows around or
// before a dark page), and the menu bar's labels are set beside it, as a theme without a dark variant would
// leave them dark on the dark window.
struct Palette {
    const char* background;
    const char* translucent_background;
    const char* labels;
};
constexpr Palette kLight{"#f6f6f8", "rgba(246, 246, 248, 0.82)", "#18181b"};
constexpr Palette kDark{"#282b33", "rgba(40, 43, 51, 0.82)", "#e4e4e7"};

std::string window_css(const Palette& p, bool translucent) {
    return std::string("window.quindarex-main { background-color: ") +
           (translucent ? p.translucent_background : p.background) +
           "; }\nwindow.quindarex-main menubar > menuitem { color: " + p.labels + "; }\n";
}

int gdk_scale(GtkWidget* w) {
    if (gtk_widget_get_realized(w)) return gtk_widget_get_scale_factor(w);
    GdkDisplay* d = gtk_widget_get_display(w);
    GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
    if (!m && d) m = gdk_display_get_monitor(d, 0);
    return m ? gdk_monitor_get_scale_factor(m) : 1;
}

const char* const kAppearanceSettings[] = {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"};

}  // namespace

bool appearance_is_dark(GtkSettings* settings) {
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    if (settings) {
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
    }
    // The same signs the web view reads for the page's colour scheme, in its order.
    bool dark = prefer_dark || (theme && g_str_has_suffix(theme, "-dark"));
    g_free(theme);
    if (dark) return true;
    const char* forced = g_getenv("GTK_THEME");
    return forced && g_str_has_suffix(forced, ":dark");
}

GtkMainWindow::GtkMainWindow(GtkApplication* app, const WindowConfig& config, std::filesystem::path state_file,
                             WebShell& shell)
    : label_(config.label), state_file_(std::move(state_file)), shell_(shell) {
    window_ = GTK_WINDOW(gtk_application_window_new(app));
    g_object_ref(window_);
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, static_cast<gint>(config.width), static_cast<gint>(config.height));
    GdkGeometry geometry{};
    geometry.min_width = static_cast<gint>(config.min_width);
    geometry.min_height = static_cast<gint>(config.min_height);
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window_)), "quindarex-main");
    gtk_container_add(GTK_CONTAINER(window_), shell_.widget());
    css_ = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The user may switch the appearance while the app runs; the page follows at once, and so does the window.
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_));
    for (const char* signal : kAppearanceSettings) {
        g_signal_connect_swapped(
            settings, signal, G_CALLBACK(+[](gpointer self) { static_cast<GtkMainWindow*>(self)->apply_appearance(); }),
            this);
    }
    apply_appearance();
    (void)restore_state();
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    // Moves arrive as configure events; sizes also as allocations, which come without a window manager too.
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect_swapped(window_, "size-allocate",
                             G_CALLBACK(+[](gpointer self) { (void)on_configure(nullptr, nullptr, self); }), this);
}

GtkMainWindow::~GtkMainWindow() {
    if (save_timer_) g_source_remove(save_timer_);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_settings(GTK_WIDGET(window_)), this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_style_context_remove_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css_));
    g_object_unref(css_);
    g_object_unref(window_);
}

void GtkMainWindow::apply_appearance() {
    dark_ = appearance_is_dark(gtk_widget_get_settings(GTK_WIDGET(window_)));
    const std::string css = window_css(dark_ ? kDark : kLight, translucent_);
    gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
    shell_.set_background(dark_, translucent_);
}

Result<void> GtkMainWindow::save_state() {
    if (state_file_.empty()) return err("the window state is not kept");
    SavedWindow w;
    gtk_window_get_size(window_, &w.width, &w.height);
    w.maximized = gtk_window_is_maximized(window_);
    if (gtk_widget_get_visible(GTK_WIDGET(window_))) {
        int x = 0, y = 0;
        gtk_window_get_position(window_, &x, &y);
        w.x = x;
        w.y = y;
    } else if (auto old = load_window_state(state_file_, label_)) {
        w.x = old->x;
        w.y = old->y;
    }
    return save_window_state(state_file_, label_, w);
}

Result<void> GtkMainWindow::restore_state() {
    if (state_file_.empty()) return err("the window state is not kept");
    auto w = load_window_state(state_file_, label_);
    if (!w) return ok();
    // The minimum size still holds for a remembered size that is smaller.
    gtk_window_resize(window_, w->width, w->height);
    if (w->x && w->y) gtk_window_move(window_, *w->x, *w->y);
    if (w->maximized) gtk_window_maximize(window_);
    return ok();
}

gboolean GtkMainWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* w = static_cast<GtkMainWindow*>(self);
    if (w->state_file_.empty()) return FALSE;
    // Saved once the user stops moving or resizing, not at every step.
    if (w->save_timer_) g_source_remove(w->save_timer_);
    w->save_timer_ = g_timeout_add(
        400,
        +[](gpointer data) -> gboolean {
            auto* win = static_cast<GtkMainWindow*>(data);
            win->save_timer_ = 0;
            auto saved = win->save_state();
            g_log("quindarex", G_LOG_LEVEL_DEBUG, "window state %s", saved.ok() ? "saved" : saved.error().c_str());
            return G_SOURCE_REMOVE;
        },
        w);
    return FALSE;
}

std::optional<platform::WindowSize> GtkMainWindow::outer_size() {
    return call_on_main([this]() -> std::optional<platform::WindowSize> {
        GtkWidget* w = GTK_WIDGET(window_);
        int scale = gdk_scale(w);
        int width = 0, height = 0;
        GdkWindow* gw = gtk_widget_get_window(w);
        if (gw && gtk_widget_get_mapped(w)) {
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gw, &frame);
            width = frame.width;
            height = frame.height;
        } else {
            gtk_window_get_size(window_, &width, &height);
        }
        if (width <= 0 || height <= 0) return std::nullopt;
        return platform::WindowSize{static_cast<std::uint32_t>(width * scale),
                                    static_cast<std::uint32_t>(height * scale)};
    });
}

std::optional<double> GtkMainWindow::scale_factor() {
    return call_on_main(
        [this]() -> std::optional<double> { return static_cast<double>(gdk_scale(GTK_WIDGET(window_))); });
}

Result<void> GtkMainWindow::set_size(platform::WindowSize size) {
    return call_on_main([this, size]() -> Result<void> {
        int scale = std::max(1, gdk_scale(GTK_WIDGET(window_)));
        auto logical = [scale](std::uint32_t v) {
            return static_cast<gint>(std::min<std::uint64_t>((v + scale - 1) / scale, G_MAXINT / 2));
        };
        gtk_window_resize(window_, logical(size.width), logical(size.height));
        return ok();
    });
}

Result<void> GtkMainWindow::show() {
    return call_on_main([this]() -> Result<void> {
        gtk_widget_show_all(GTK_WIDGET(window_));
        gtk_window_deiconify(window_);
        return ok();
    });
}

Result<void> GtkMainWindow::hide() {
    return call_on_main([this]() -> Result<void> {
        gtk_widget_hide(GTK_WIDGET(window_));
        return ok();
    });
}

Result<void> GtkMainWindow::set_focus() {
    return call_on_main([this]() -> Result<void> {
        gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
        return ok();
    });
}

Result<void> GtkMainWindow::apply_vibrancy() {
    return call_on_main([this]() -> Result<void> {
        GtkWidget* w = GTK_WIDGET(window_);
        GdkScreen* screen = gtk_widget_get_screen(w);
        GdkVisual* rgba = screen ? gdk_screen_get_rgba_visual(screen) : nullptr;
        // A visual can change only before the window is realized; a realized window stays as it is.
        translucent_ = rgba && gdk_screen_is_composited(screen) && !gtk_widget_get_realized(w);
        if (translucent_) {
            gtk_widget_set_visual(w, rgba);
            gtk_widget_set_app_paintable(w, TRUE);
        }
        apply_appearance();
        return ok();
    });
}

void GtkMainWindow::on_close_requested(std::function<bool()> handler) {
    std::lock_guard lk(m_);
    close_handler_ = std::move(handler);
}

gboolean GtkMainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkMainWindow*>(self);
    if (!w->state_file_.empty()) (void)w->save_state();
    std::function<bool()> h;
    {
        std::lock_guard lk(w->m_);
        h = w->close_handler_;
    }
    return h && h() ? TRUE : FALSE;
}

GtkPlatformApp::GtkPlatformApp(std::string application_id, WindowConfig window, std::filesystem::path state_file,
                               WebShell::Options shell_options, DeepLinks& links)
    : application_id_(std::move(application_id)),
      window_config_(std::move(window)),
      state_file_(std::move(state_file)),
      links_(links),
      shell_options_(std::move(shell_options)) {
    mark_main_thread();
    app_ = gtk_application_new(application_id_.c_str(), G_APPLICATION_HANDLES_OPEN);
    connect_signals();
}

void GtkPlatformApp::connect_signals() {
    g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_, "open", G_CALLBACK(on_open), this);
}

GtkPlatformApp::~GtkPlatformApp() {
    window_.reset();
    shell_.reset();
    g_object_unref(app_);
}

bool GtkPlatformApp::claim_instance(int argc, char** argv) {
    GError* e = nullptr;
    if (!g_application_register(G_APPLICATION(app_), nullptr, &e)) {
        // Without a session bus there is no one to hand over to: run on our own.
        std::fprintf(stderr, "[quindarex] running without single-instance check: %s\n", e ? e->message : "");
        g_clear_error(&e);
        g_signal_handlers_disconnect_by_data(app_, this);
        g_object_unref(app_);
        app_ = gtk_application_new(application_id_.c_str(), static_cast<GApplicationFlags>(G_APPLICATION_NON_UNIQUE |
                                                                                           G_APPLICATION_HANDLES_OPEN));
        connect_signals();
        if (!g_application_register(G_APPLICATION(app_), nullptr, &e)) {
            std::fprintf(stderr, "[quindarex] cannot start the application: %s\n", e ? e->message : "");
            std::fflush(stderr);
            std::_Exit(1);
        }
        return true;
    }
    if (!g_application_get_is_remote(G_APPLICATION(app_))) return true;
    // Running a remote instance hands the command line to the primary one (its open or re-open) and returns.
    (void)g_application_run(G_APPLICATION(app_), argc, argv);
    return false;
}

void GtkPlatformApp::set_call_handler(CallHandler calls) {
    calls_ = std::move(calls);
    if (shell_) shell_->set_call_handler(calls_);
}

int GtkPlatformApp::run(int argc, char** argv, std::function<void()> setup) {
    setup_ = std::move(setup);
    g_application_hold(G_APPLICATION(app_));
    return g_application_run(G_APPLICATION(app_), argc, argv);
}

void GtkPlatformApp::on_activate(GApplication*, gpointer self) {
    auto* a = static_cast<GtkPlatformApp*>(self);
    if (a->window_) {
        std::function<void()> h;
        {
            std::lock_guard lk(a->m_);
            h = a->reopen_;
        }
        if (h) h();
        return;
    }
    a->shell_ = std::make_unique<WebShell>(a->shell_options_);
    a->shell_->set_call_handler(a->calls_);
    a->window_ = std::make_unique<GtkMainWindow>(a->app_, a->window_config_, a->state_file_, *a->shell_);
    // The page's load starts while the view is still hidden: its process then begins the navigation before it sets
    // up the drawing of a shown view, and the setup and the showing run beside its start. No message of the page
    // is handled before this callback returns, so the page still finds the setup done.
    a->shell_->load();
    if (a->setup_) a->setup_();
    (void)a->window_->show();
    (void)a->window_->set_focus();
}

void GtkPlatformApp::on_open(GApplication* app, GFile** files, gint n, const gchar*, gpointer self) {
    auto* a = static_cast<GtkPlatformApp*>(self);
    std::vector<std::string> urls;
    for (gint i = 0; i < n; ++i) {
        char* uri = g_file_get_uri(files[i]);
        if (uri) urls.emplace_back(uri);
        g_free(uri);
    }
    urls = DeepLinks::of_scheme(urls);
    if (!a->window_) {
        // The links that started the application wait for the page's query at its start.
        a->links_.set_start(urls);
        on_activate(app, self);
        return;
    }
    if (!urls.empty()) {
        json::Writer w;
        w.begin_array();
        for (const auto& u : urls) w.string(u);
        w.end_array();
        if (a->shell_) a->shell_->emit("deep-link://new-url", w.str());
    }
    on_activate(app, self);
}

void GtkPlatformApp::emit(std::string_view event, std::string payload_json) {
    std::string name(event);
    post_to_main([this, name = std::move(name), payload = std::move(payload_json)] {
        if (shell_) shell_->emit(name, payload);
    });
}

platform::Window* GtkPlatformApp::window(std::string_view label) {
    if (label != "main") return nullptr;
    return window_.get();
}

void GtkPlatformApp::run_on_main(std::function<void()> f) { gtk::run_on_main(std::move(f)); }

void GtkPlatformApp::on_reopen(std::function<void()> handler) {
    std::lock_guard lk(m_);
    reopen_ = std::move(handler);
}

void GtkPlatformApp::exit(int code) {
    // A size or place the user just gave the window may still wait for its deferred save: it is kept now.
    if (window_ && on_main_thread()) (void)window_->save_state();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace quindarex::desktop::gtk
