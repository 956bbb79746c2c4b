#pragma once

#include <libayatana-appindicator/app-indicator.h>

#include "core/result.hpp"

namespace quindarex::desktop::gtk {

// The indicator library's entry points the tray calls. The library is opened when the first tray icon is made
// instead of being linked: with the menu-export libraries it pulls in, its loading would otherwise come before
// main() on every start, and so before the first paint. The tray is built in the window's setup, which runs
// beside the page's start; the app opens the library ahead of it, on a thread of the tray's own.
struct IndicatorLibrary {
    decltype(&::app_indicator_new_with_path) new_with_path = nullptr;
    decltype(&::app_indicator_set_menu) set_menu = nullptr;
    decltype(&::app_indicator_set_status) set_status = nullptr;
};

// The library, opened by the first caller; an error names what could not be loaded.
Result<const IndicatorLibrary*> indicator_library();

}  // namespace quindarex::desktop::gtk
