#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "app_context/app_context.hpp"
#include "assets/embedded_asset_store.hpp"

namespace quindarex::desktop::gtk {

// The application's mark from the asset store's 512 x 512 "/icon.png", scaled to `size` pixels square; nothing
// (nullptr) when the store lacks it or it does not decode. The caller owns the reference.
GdkPixbuf* app_logo(const assets::EmbeddedAssetStore& store, int size);

// The compiled-in 32 x 32 mark as a pixbuf; the caller owns the reference.
GdkPixbuf* window_icon_pixbuf(const WindowIcon& icon);

// Every window of the app, the About dialog too, carries the compiled-in mark: window lists and task switchers
// show it. It is ready without decoding anything, so it costs the start nothing.
void use_window_icon(const WindowIcon& icon);

}  // namespace quindarex::desktop::gtk
