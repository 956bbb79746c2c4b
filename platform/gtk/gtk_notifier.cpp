#include "platform/gtk/gtk_notifier.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <thread>

namespace quindarex::platform::gtk {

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

}  // namespace

GtkNotifier::GtkNotifier(std::string app_name) { initialised_ = notify_init(app_name.c_str()); }

GtkNotifier::~GtkNotifier() {
    if (initialised_) notify_uninit();
}

bool GtkNotifier::has_native() { return initialised_ && service_answers(); }

void GtkNotifier::request_authorization(std::function<void(Result<bool>)> done) {
    // Desktop notification services on Linux ask no per-application permission: a service that answers shows them.
    std::thread([done = std::move(done)] { done(service_answers()); }).detach();
}

void GtkNotifier::authorization_status(std::function<void(int)> done) {
    std::thread([done = std::move(done)] { done(service_answers() ? 2 : 1); }).detach();
}

void GtkNotifier::post(NativeNotification n, std::function<void(Result<void>)> done) {
    // Showing waits for the service's reply, so it runs off the caller's thread; one at a time through libnotify.
    std::thread([this, n = std::move(n), done = std::move(done)] {
        std::lock_guard lk(post_m_);
        NotifyNotification* note = notify_notification_new(n.title.c_str(), n.body.c_str(), nullptr);
        // A named sound is played by the player process; the service plays only its default sound.
        if (!n.sound_file) {
            notify_notification_set_hint(note, "sound-name", g_variant_new_string(kDefaultSoundEvent));
        }
        GError* e = nullptr;
        bool shown = notify_notification_show(note, &e);
        g_object_unref(note);
        if (shown) {
            done(ok());
        } else {
            std::string text = e ? e->message : "unknown error";
            g_clear_error(&e);
            done(err(text));
        }
    }).detach();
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

}  // namespace quindarex::platform::gtk
