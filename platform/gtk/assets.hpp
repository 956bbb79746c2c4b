#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quindarex::platform::gtk {

struct Asset {
    std::string data;
    std::string mime;
};

// The interface's files by path below the scheme's root ("index.html", "js/app.js").
using AssetSource = std::function<std::optional<Asset>(std::string_view path)>;

// The files compiled into the executable.
AssetSource embedded_assets();
// The script that gives the page its bridge object; injected before any of the page's own scripts.
std::string bridge_script();
std::string mime_for(std::string_view path);

}  // namespace quindarex::platform::gtk
