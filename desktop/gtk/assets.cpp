/*
 * Copies the page's bridge script out of the linked-in GResource into a string, empty when the
 * lookup fails.
 */
#include "desktop/gtk/assets.hpp"

#include <gio/gio.h>

extern "C" GResource* quindarex_ui_get_resource(void);

namespace quindarex::desktop::gtk {

std::string bridge_script() {
    GBytes* bytes = g_resource_lookup_data(quindarex_ui_get_resource(), "/io/quindarex/app/bridge.js",
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return "";
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // g_bytes_get_data may give null for empty data, which std::string must not receive.
    std::string out(data ? data : "", size);
    g_bytes_unref(bytes);
    return out;
}

}  // namespace quindarex::desktop::gtk
