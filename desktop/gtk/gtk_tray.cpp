#include "desktop/gtk/gtk_tray.hpp"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "core/fs/read_file.hpp"
#include "desktop/gtk/indicator_library.hpp"
#include "desktop/gtk/main_thread.hpp"

namespace quindarex::desktop::gtk {

namespace {

constexpr const char* kItemIdKey = "quindarex-item-id";

// Whether `file` already holds exactly `bytes`.
bool holds(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    auto old = read_file(file);
    return old.ok() && std::equal(old->begin(), old->end(), bytes.begin(), bytes.end(),
                                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The indicator service loads icons by name from a folder, so the embedded image is written to a private one. A
// file that already holds it, as on every start after the first, is left alone: replacing it would also wait for
// the disk, on the main thread while the window waits to show.
Result<void> write_icon(const std::filesystem::path& dir, const platform::TrayIconSpec& spec) {
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return err("Create tray icon folder: " + dir.string());
    std::filesystem::path file = dir / (spec.id + ".png");
    if (holds(file, spec.png)) return ok();
    GError* e = nullptr;
    if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(spec.png.data()),
                             static_cast<gssize>(spec.png.size()), &e)) {
        std::string text = e ? e->message : "unknown error";
        g_clear_error(&e);
        return err("Write tray icon: " + text);
    }
    return ok();
}

void on_item_activate(GtkMenuItem* item, gpointer data) {
    auto* handler = static_cast<platform::MenuHandler*>(data);
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    if (handler && *handler && id) (*handler)(id);
}

}  // namespace

GtkTray::GtkTray(std::filesystem::path icon_root) {
    if (icon_root.empty()) icon_root = g_get_user_runtime_dir();
    icon_dir_ = icon_root / "quindarex" / "icons";
}

void GtkTray::open_library_ahead() {
    if (!opening_.joinable()) opening_ = std::jthread([] { (void)indicator_library(); });
}

GtkTray::~GtkTray() {
    for (auto& [id, icon] : icons_) release(icon);
}

void GtkTray::release(Icon& icon) {
    if (icon.indicator) {
        // An indicator exists only once the library has been loaded.
        if (auto lib = indicator_library(); lib.ok()) (*lib)->set_status(icon.indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(icon.indicator);
    }
    if (icon.menu) {
        gtk_widget_destroy(icon.menu);
        g_object_unref(icon.menu);
    }
    delete icon.handler;
    icon = Icon{};
}

bool GtkTray::has_icon(std::string_view id) {
    return call_on_main([&] { return icons_.find(id) != icons_.end(); });
}

Result<void> GtkTray::add_icon(const platform::TrayIconSpec& spec, platform::MenuHandler on_item) {
    return call_on_main([&]() -> Result<void> {
        auto lib = indicator_library();
        if (!lib.ok()) return err("Create tray icon: " + lib.error());
        QX_TRY_VOID(write_icon(icon_dir_, spec));
        if (auto it = icons_.find(spec.id); it != icons_.end()) {
            release(it->second);
            icons_.erase(it);
        }
        Icon icon;
        icon.handler = new platform::MenuHandler(std::move(on_item));
        icon.menu = gtk_menu_new();
        g_object_ref_sink(icon.menu);
        for (const auto& item : spec.menu) {
            GtkWidget* w =
                item.separator() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.text.c_str());
            if (!item.separator()) {
                g_object_set_data_full(G_OBJECT(w), kItemIdKey, g_strdup(item.id.c_str()), g_free);
                g_signal_connect(w, "activate", G_CALLBACK(on_item_activate), icon.handler);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(icon.menu), w);
        }
        gtk_widget_show_all(icon.menu);
        // Panels draw a monochrome image in their own colours; the template flag has no separate switch here.
        icon.indicator = (*lib)->new_with_path(spec.id.c_str(), spec.id.c_str(),
                                               APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir_.c_str());
        if (!icon.indicator) {
            release(icon);
            return err("Create tray icon: the indicator could not be created");
        }
        (*lib)->set_menu(icon.indicator, GTK_MENU(icon.menu));
        (*lib)->set_status(icon.indicator, APP_INDICATOR_STATUS_ACTIVE);
        icons_.emplace(spec.id, icon);
        return ok();
    });
}

bool GtkTray::remove_icon(std::string_view id) {
    return call_on_main([&] {
        auto it = icons_.find(id);
        if (it == icons_.end()) return false;
        release(it->second);
        icons_.erase(it);
        return true;
    });
}

}  // namespace quindarex::desktop::gtk
