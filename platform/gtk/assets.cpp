/*
 * Serves the interface's files and the bridge script from the GResource bundle built into the
 * program. The closure from embedded_assets() maps a request path to a resource, lookup() copies
 * its bytes out, and mime_for() picks the type by extension. A missing resource gives nullopt for
 * an asset but an empty string for the script.
 */
#include "platform/gtk/assets.hpp"

#include <gio/gio.h>

extern "C" GResource* quindarex_ui_get_resource(void);

namespace quindarex::platform::gtk {

namespace {

constexpr const char* kUiPrefix = "/io/quindarex/app/ui/";
constexpr const char* kBridgePath = "/io/quindarex/app/bridge.js";

std::optional<std::string> lookup(const std::string& resource) {
    GBytes* bytes =
        g_resource_lookup_data(quindarex_ui_get_resource(), resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return std::nullopt;
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The bytes pointer is null for an empty resource, and the copy must be made before the unref
    // because data points into bytes.
    std::string out(data ? data : "", size);
    g_bytes_unref(bytes);
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string mime_for(std::string_view path) {
    struct Entry {
        std::string_view ext, mime;
    } table[] = {{".html", "text/html"},       {".js", "text/javascript"},    {".mjs", "text/javascript"},
                 {".css", "text/css"},         {".json", "application/json"}, {".png", "image/png"},
                 {".svg", "image/svg+xml"},    {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
                 {".wasm", "application/wasm"}};
    for (const auto& e : table) {
        if (ends_with(path, e.ext)) return std::string(e.mime);
    }
    return "application/octet-stream";
}

AssetSource embedded_assets() {
    return [](std::string_view path) -> std::optional<Asset> {
        // Replacing the path itself lets mime_for() below see "index.html" and answer text/html.
        if (path.empty()) path = "index.html";
        // Matches ".." anywhere, so a plain name like "a..b.js" is refused too.
        if (path.find("..") != std::string_view::npos) return std::nullopt;
        auto data = lookup(kUiPrefix + std::string(path));
        if (!data) return std::nullopt;
        return Asset{std::move(*data), mime_for(path)};
    };
}

std::string bridge_script() { return lookup(kBridgePath).value_or(""); }

}  // namespace quindarex::platform::gtk
