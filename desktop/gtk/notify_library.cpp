/*
 * Opens libnotify by its soname and collects the functions the notifier needs in one table, which
 * notify_library passes out through opened_once.
 */
#include "desktop/gtk/notify_library.hpp"

#include "core/system/shared_library.hpp"

namespace quindarex::desktop::gtk {

namespace {

// The soname of the library the build was compiled against.
constexpr const char* kSoname = "libnotify.so.4";

Result<NotifyLibrary> open_library() {
    QX_TRY(SharedLibrary so, SharedLibrary::open(kSoname));
    NotifyLibrary lib;
    so.resolve("notify_init", lib.init);
    so.resolve("notify_uninit", lib.uninit);
    so.resolve("notify_get_server_caps", lib.get_server_caps);
    so.resolve("notify_notification_new", lib.notification_new);
    so.resolve("notify_notification_set_hint", lib.notification_set_hint);
    so.resolve("notify_notification_show", lib.notification_show);
    // The single check for the six lookups above; on an error the caller gets that error and no
    // table.
    QX_TRY_VOID(so.complete());
    return lib;
}

}  // namespace

Result<const NotifyLibrary*> notify_library() { return opened_once<NotifyLibrary, open_library>(); }

}  // namespace quindarex::desktop::gtk
