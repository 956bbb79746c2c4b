#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_context/grants.hpp"
#include "assets/embedded_asset_store.hpp"
#include "core/result.hpp"

namespace quindarex {

struct SemVer {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    std::string text() const;
    static Result<SemVer> parse(std::string_view s);
};

// The one window, by the settings the interface was designed for; how GTK carries each is in the window shell.
struct WindowConfig {
    std::string label = "main";
    std::string url = "index.html";
    std::string title;
    unsigned width = 1100;
    unsigned height = 700;
    unsigned min_width = 900;
    unsigned min_height = 600;
    std::optional<unsigned> max_width;
    std::optional<unsigned> max_height;
    bool center = false;
    bool transparent = true;
    bool decorations = true;
    bool resizable = true;
};

struct SecurityConfig {
    std::string content_security_policy;
    bool freeze_prototype = false;
    // The asset store adds each served page's hashes and nonces to every directive.
    bool policy_extension = true;
    bool asset_protocol = false;
    std::string bridge_pattern = "direct";
};

// The application's fixed configuration, compiled in and the same on every run: its identity, its window, the
// web view's security and the plugins' settings. The user's settings are AppConfig.
struct CompiledConfig {
    std::string product_name;
    SemVer version;
    std::string identifier;
    bool private_window_api = true;
    bool global_script_api = false;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    std::vector<std::string> bundle_icons;
    // Plugin key to its settings as one JSON text.
    std::vector<std::pair<std::string, std::string>> plugins;
    std::string dev_url;
    std::string frontend_dist;

    const WindowConfig& main_window() const { return windows.front(); }
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// 32 x 32 pixels, 8-bit RGBA, row by row.
struct WindowIcon {
    static constexpr unsigned kSize = 32;
    std::array<std::uint8_t, kSize * kSize * 4> rgba{};
};

// The record the application is created from: the compiled-in configuration with the asset store, the window
// icon, the package information and the permission grants.
struct AppContext {
    CompiledConfig config;
    const assets::EmbeddedAssetStore* assets = nullptr;
    WindowIcon default_window_icon;
    PackageInfo package;
    const GrantTable* permissions = nullptr;
};

// The policy text with every host from the build settings.
std::string content_security_policy();
WindowIcon default_window_icon();
// The whole record from compiled-in constants and the store's handle; the same on every run.
Result<AppContext> build_app_context(const assets::EmbeddedAssetStore& store);

// The bundle identifier from which per-application folders are named.
inline constexpr std::string_view kBundleIdentifier = "io.quindarex.Quindarex";
// The URL scheme of the deep links.
inline constexpr std::string_view kDeepLinkScheme = "quindarex";

}  // namespace quindarex
