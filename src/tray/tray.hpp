#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/services.hpp"
#include "platform/tray.hpp"

namespace quindarex::tray {

inline constexpr std::string_view kTrayId = "quindarex-tray";
inline constexpr std::string_view kCheckUpdatesId = "check_updates";

std::span<const std::uint8_t> tray_icon_png();
std::vector<platform::MenuItem> tray_menu_items();
std::vector<platform::AppSubmenu> app_menu(std::string_view version);

// The menu handlers, on the main thread; identifiers that are not their menu's are ignored.
void on_tray_item(platform::App& app, std::string_view item_id);
void on_app_menu_item(platform::App& app, std::string_view item_id);

// Builds the tray icon with its menu (a new one each time).
Result<void> build_tray(PlatformServices& platform);
// Builds and installs the application menu with its handler.
Result<void> build_app_menu(PlatformServices& platform, std::string_view version);
// Shows the tray icon unless one exists, or removes it; two callers never build two icons.
Result<void> set_tray_visible(PlatformServices& platform, bool visible);

}  // namespace quindarex::tray
