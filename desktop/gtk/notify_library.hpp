#pragma once

#include <libnotify/notify.h>

#include "core/result.hpp"

namespace quindarex::desktop::gtk {

// The notification library's entry points the notifier calls. The library is opened at the first notification
// or check instead of being linked, so that its loading does not come before main() on every start, and so
// before the first paint.
struct NotifyLibrary {
    decltype(&::notify_init) init = nullptr;
    decltype(&::notify_uninit) uninit = nullptr;
    decltype(&::notify_get_server_caps) get_server_caps = nullptr;
    decltype(&::notify_notification_new) notification_new = nullptr;
    decltype(&::notify_notification_set_hint) notification_set_hint = nullptr;
    decltype(&::notify_notification_show) notification_show = nullptr;
};

// The library, opened by the first caller; an error names what could not be loaded.
Result<const NotifyLibrary*> notify_library();

}  // namespace quindarex::desktop::gtk
