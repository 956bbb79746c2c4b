/*
 * Shows and hides the tray icon and answers its menu. build_tray() and set_tray_visible() both
 * take the tray's build mutex before they call build_tray_unlocked(), and the second holds it
 * across its test for an existing icon and the build, so that no other caller can slip in between.
 * Clicks come back to on_tray_item() by id, so its strings must match those in tray_menu_items().
 */
#include "tray/tray.hpp"

namespace quindarex::tray {

namespace {

void show_main(platform::App& app) {
    platform::Window* w = app.window("main");
    if (!w) return;
    (void)w->show();
    (void)w->set_focus();
}

// Call this with build_mutex() held. The click handler keeps a plain App pointer, so the App must
// outlive the icon.
Result<void> build_tray_unlocked(PlatformServices& platform) {
    if (!platform.tray || !platform.app) return err("The tray is not available on this system");
    platform::TrayIconSpec spec;
    spec.id = std::string(kTrayId);
    spec.png = tray_icon_png();
    spec.template_image = true;
    spec.menu = tray_menu_items();
    platform::App* app = platform.app;
    return platform.tray->add_icon(spec, [app](std::string_view id) { on_tray_item(*app, id); });
}

}  // namespace

std::vector<platform::MenuItem> tray_menu_items() {
    return {
        {"show", "Show Quindarex"},  {"", ""}, {"pause", "Pause Quindarex"},
        {"settings", "Settings..."}, {"", ""}, {"quit", "Quit Quindarex"},
    };
}

void on_tray_item(platform::App& app, std::string_view item_id) {
    if (item_id == "show") {
        show_main(app);
    } else if (item_id == "pause") {
        app.emit("tray-pause-toggle", "null");
    } else if (item_id == "settings") {
        // The payload is JSON text, hence the inner quotes.
        app.emit("tray-navigate", "\"settings\"");
        show_main(app);
    } else if (item_id == "quit") {
        app.exit(0);
    }
}

Result<void> build_tray(PlatformServices& platform) {
    if (!platform.tray) return err("The tray is not available on this system");
    std::lock_guard lk(platform.tray->build_mutex());
    return build_tray_unlocked(platform);
}

Result<void> set_tray_visible(PlatformServices& platform, bool visible) {
    if (!platform.tray) {
        // Without a tray there is nothing to hide, so hiding succeeds where showing fails.
        if (!visible) return ok();
        return err("The tray is not available on this system");
    }
    std::lock_guard lk(platform.tray->build_mutex());
    if (!visible) {
        (void)platform.tray->remove_icon(kTrayId);
        return ok();
    }
    if (platform.tray->has_icon(kTrayId)) return ok();
    return build_tray_unlocked(platform);
}

}  // namespace quindarex::tray
