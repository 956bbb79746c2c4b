/*
 * Describes the application menu as plain data and installs it with one click handler. Entries
 * made by item() carry just a kind, while the update entry is the custom one with its own id and
 * text. That id ties the parts together: app_menu() writes it into the entry, and
 * on_app_menu_item() compares it and turns the click into an event.
 */
#include "tray/tray.hpp"

namespace quindarex::tray {

namespace {

using Kind = platform::AppMenuItem::Kind;

platform::AppMenuItem item(Kind k) {
    platform::AppMenuItem i;
    i.kind = k;
    return i;
}

}  // namespace

// The About item names the version the program was built as.
std::vector<platform::AppSubmenu> app_menu(std::string_view version) {
    platform::AppMenuItem about = item(Kind::About);
    about.about_name = "Quindarex";
    about.about_version = std::string(version);
    platform::AppMenuItem updates;
    updates.kind = Kind::Custom;
    updates.id = std::string(kCheckUpdatesId);
    updates.text = "Check for Updates...";
    return {
        {"Quindarex",
         {about, item(Kind::Separator), updates, item(Kind::Separator), item(Kind::Services), item(Kind::Separator),
          item(Kind::Hide), item(Kind::HideOthers), item(Kind::ShowAll), item(Kind::Separator), item(Kind::Quit)}},
        {"Edit",
         {item(Kind::Undo), item(Kind::Redo), item(Kind::Separator), item(Kind::Cut), item(Kind::Copy),
          item(Kind::Paste), item(Kind::SelectAll)}},
        {"View", {item(Kind::Fullscreen)}},
        {"Window", {item(Kind::Minimize), item(Kind::Separator), item(Kind::CloseWindow)}},
    };
}

// The event's name carries the whole request, so its payload is the JSON text null.
void on_app_menu_item(platform::App& app, std::string_view item_id) {
    if (item_id == kCheckUpdatesId) app.emit("menu-check-updates", "null");
}

// The handler keeps the App pointer and not the `platform` reference, so the App must outlive the
// installed menu.
Result<void> build_app_menu(PlatformServices& platform, std::string_view version) {
    if (!platform.app_menu || !platform.app) return err("The application menu is not available on this system");
    platform::App* app = platform.app;
    return platform.app_menu->install(app_menu(version), [app](std::string_view id) { on_app_menu_item(*app, id); });
}

}  // namespace quindarex::tray
