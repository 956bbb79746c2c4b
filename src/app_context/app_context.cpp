/*
 * Assembles the application's fixed record. The version text is parsed first, since a malformed
 * one is the only thing that makes the build fail; the configuration, plugin settings, icon,
 * package data and grants are then filled in from constants. The asset store and the grant table
 * are held by pointer, not copied.
 */
#include "app_context/app_context.hpp"

#include <charconv>

#include "app_context/build_settings.hpp"

namespace quindarex {

namespace {

std::string https(const char* host) { return std::string("https://") + host; }

}  // namespace

std::string SemVer::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Result<SemVer> SemVer::parse(std::string_view s) {
    SemVer v;
    unsigned* parts[] = {&v.major, &v.minor, &v.patch};
    const char* p = s.data();
    const char* end = s.data() + s.size();
    for (int i = 0; i < 3; ++i) {
        // For an unsigned target from_chars takes no sign or leading blank, and a number too large
        // sets ec. "1.20.3" stores 1, 20 and 3 in three rounds, with a dot required after the
        // first two.
        auto r = std::from_chars(p, end, *parts[i]);
        if (r.ec != std::errc() || r.ptr == p) return err("invalid version " + std::string(s));
        p = r.ptr;
        if (i < 2) {
            if (p == end || *p != '.') return err("invalid version " + std::string(s));
            ++p;
        }
    }
    // Refuses whatever follows the third number, such as the "-beta" in "1.2.3-beta".
    if (p != end) return err("invalid version " + std::string(s));
    return v;
}

std::string content_security_policy() {
    using namespace build_settings;
    // Sources within a directive are separated by blanks, so each host adds one. The host
    // constants must carry no scheme, because it is put in front here.
    std::string connect = "'self' ipc: asset: " + https(kMakerWebHost) + " " + https(kDexscreenerApiHost) + " " +
                          https(kJupiterTokensHost) + " " + https(kSnsProxyHost) + " " + https(kCoingeckoApiHost) +
                          " https://*." + kCrashIngestHost;
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' https: data: asset: blob:; font-src 'self' https: data:; connect-src " +
           connect + "; worker-src 'self' blob:; media-src 'self' asset:";
}

Result<AppContext> build_app_context(const assets::EmbeddedAssetStore& store) {
    auto version = SemVer::parse(build_settings::kVersion);
    if (!version.ok()) return std::move(version).take_error();

    AppContext c;
    CompiledConfig& cfg = c.config;
    cfg.product_name = "Quindarex";
    cfg.version = *version;
    cfg.identifier = std::string(kBundleIdentifier);
    // main_window() takes the front of this list, so it must not stay empty. The default label
    // "main" is also the one the standard grants name.
    cfg.windows.push_back(WindowConfig{});
    cfg.security.content_security_policy = content_security_policy();
    cfg.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                        "icons/icon.ico"};
    // The JSON is joined as plain text, so the host, path and key must hold nothing that needs
    // escaping.
    cfg.plugins = {
        {"deep-link", R"({"desktop":{"schemes":["quindarex"]}})"},
        {"updater", std::string(R"({"endpoints":[")") + https(build_settings::kDownloadHost) +
                        build_settings::kUpdatePath + R"("],"pubkey":")" + build_settings::kUpdaterPubkey + "\"}"},
    };
    cfg.dev_url = "http://localhost:3000";
    cfg.frontend_dist = "../frontend/dist";

    // Only the address is kept, so the store must outlive the context.
    c.assets = &store;
    c.default_window_icon = default_window_icon();
    c.package = PackageInfo{"Quindarex", *version, build_settings::kAuthors, "Quindarex Desktop App", "quindarex-app"};
    c.permissions = &GrantTable::standard();
    return c;
}

}  // namespace quindarex
