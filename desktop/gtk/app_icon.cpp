/*
 * Makes pixbufs of the application's mark, one decoded from a stored PNG and one built from raw
 * pixels, which also serves as GTK's default window icon.
 */
#include "desktop/gtk/app_icon.hpp"

#include <gtk/gtk.h>

namespace quindarex::desktop::gtk {

GdkPixbuf* app_logo(const assets::EmbeddedAssetStore& store, int size) {
    auto png = store.get("/icon.png");
    if (!png) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    gdk_pixbuf_loader_set_size(loader, size, size);
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) != FALSE;
    // Closing ends the decoding and can still fail on incomplete data, so both results must hold.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns its pixbuf; this reference keeps it alive after the loader goes.
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

GdkPixbuf* window_icon_pixbuf(const WindowIcon& icon) {
    constexpr int n = static_cast<int>(WindowIcon::kSize);
    // g_bytes_new copies the pixels, so the pixbuf does not depend on `icon` staying alive.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, n, n, n * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

void use_window_icon(const WindowIcon& icon) {
    GdkPixbuf* pixbuf = window_icon_pixbuf(icon);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
}

}  // namespace quindarex::desktop::gtk
