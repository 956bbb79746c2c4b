/*
 * Forwards the startup steps for the application menu and tray to the tray module.
 */
#include "lib/startup.hpp"
#include "tray/tray.hpp"

namespace quindarex {

Result<void> build_app_menu(PlatformServices& platform) { return tray::build_app_menu(platform); }
Result<void> build_tray(PlatformServices& platform) { return tray::build_tray(platform); }

}  // namespace quindarex
