#include "desktop/gtk/gtk_notifier.hpp"

#include <gio/gio.h>

#include <system_error>
#include <thread>

namespace quindarex::desktop::gtk {

namespace {

constexpr int kProbeTimeoutMs = 1000;
constexpr const char* kDefaultSoundEvent = "message-new-instant";

// Whether a notification service answers on the session bus, without waiting longer than the probe's timeout.
bool service_answers() {
    GError* e = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!bus) {
        g_clear_error(&e);
        return false;
    }
    GVariant* r =
        g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                    "org.freedesktop.Notifications", "GetServerInformation", nullptr,
                                    G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &e);
    g_object_unref(bus);
    if (!r) {
        g_clear_error(&e);
        return false;
    }
    g_variant_unref(r);
    return true;
}

// Whether the service reads the body as markup; such a service is given the text escaped, so it shows it as written.
bool service_reads_markup(const NotifyLibrary& lib) {
    GList* caps = lib.get_server_caps();
    bool markup = false;
    for (GList* c = caps; c; c = c->next) {
        if (g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0) markup = true;
    }
    g_list_free_full(caps, g_free);
    return markup;
}

}  // namespace

GtkNotifier::GtkNotifier(std::string app_name) : app_name_(std::move(app_name)) {}

GtkNotifier::~GtkNotifier() {
    std::unique_lock lk(flight_m_);
    flight_cv_.wait(lk, [this] { return in_flight_ == 0; });
    if (const NotifyLibrary* lib = lib_.load()) lib->uninit();
}

const NotifyLibrary* GtkNotifier::library() {
    std::call_once(started_, [this] {
        auto lib = notify_library();
        if (!lib.ok()) {
            load_error_ = lib.error();
        } else if (!(*lib)->init(app_name_.c_str())) {
            load_error_ = "the notification library did not start";
        } else {
            lib_.store(*lib);
        }
    });
    return lib_.load();
}

void GtkNotifier::detach(std::function<void()> f) {
    {
        std::lock_guard lk(flight_m_);
        ++in_flight_;
    }
    auto run = [this, f = std::move(f)] {
        f();
        std::lock_guard lk(flight_m_);
        --in_flight_;
        flight_cv_.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run();
    }
}

bool GtkNotifier::has_native() { return library() && service_answers(); }

void GtkNotifier::request_authorization(std::function<void(Result<bool>)> done) {
    // Desktop notification services on Linux ask no per-application permission: a service that answers shows them.
    detach([done = std::move(done)] { done(service_answers()); });
}

void GtkNotifier::authorization_status(std::function<void(int)> done) {
    detach([done = std::move(done)] { done(service_answers() ? 2 : 1); });
}

void GtkNotifier::post(platform::NativeNotification n, std::function<void(Result<void>)> done) {
    // Showing waits for the service's reply, so it runs off the caller's thread; one at a time through libnotify.
    detach([this, n = std::move(n), done = std::move(done)] {
        std::lock_guard lk(post_m_);
        const NotifyLibrary* lib = library();
        if (!lib) {
            done(err(load_error_));
            return;
        }
        std::string body = n.body;
        if (service_reads_markup(*lib)) {
            gchar* escaped = g_markup_escape_text(body.c_str(), -1);
            body = escaped;
            g_free(escaped);
        }
        NotifyNotification* note = lib->notification_new(n.title.c_str(), body.c_str(), nullptr);
        // A named sound is played by the player process; the service plays only its default sound.
        if (!n.sound_file) {
            lib->notification_set_hint(note, "sound-name", g_variant_new_string(kDefaultSoundEvent));
        }
        GError* e = nullptr;
        bool shown = lib->notification_show(note, &e);
        g_object_unref(note);
        if (shown) {
            done(ok());
        } else {
            std::string text = e ? e->message : "unknown error";
            g_clear_error(&e);
            done(err(text));
        }
    });
}

std::optional<std::filesystem::path> GtkNotifier::resource_dir() {
    // An installed program keeps its resources in share/quindarex beside its bin folder.
    auto exe = executable_dir();
    if (!exe) return std::nullopt;
    auto dir = exe->parent_path() / "share" / "quindarex" / "resources";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

}  // namespace quindarex::desktop::gtk
