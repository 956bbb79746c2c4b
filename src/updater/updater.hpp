#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "tls/client.hpp"
#include "updater/install.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

namespace quindarex::updater {

inline constexpr std::size_t kDefaultMaxPackageBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;

struct UpdaterConfig {
    std::string endpoint;  // the manifest's HTTPS address
    PublicKey key;
    Version current;
    // The installed program folder; none for a program run from its build folder.
    std::optional<std::filesystem::path> program_dir;
    std::size_t max_package_bytes = kDefaultMaxPackageBytes;
    InstallSteps steps;
};

// Reads the updater's plugin settings ({"endpoints": [url], "pubkey": key}) of the application context.
Result<UpdaterConfig> config_from_settings(std::string_view settings_json, std::string_view current_version,
                                           std::optional<std::filesystem::path> program_dir);

// Looks for a newer version on the update feed, and downloads, verifies and installs it.
class Updater {
public:
    Updater(UpdaterConfig config, tls::HttpClient& http) : config_(std::move(config)), http_(http) {}

    // The manifest's offer when it names a newer version than the running one; nothing when it does not.
    // Fails when the manifest cannot be fetched or read, and for a development build.
    Task<Result<std::optional<Manifest>>> check();
    // Downloads the offered package (refusing one above the size limit), verifies its signature against the
    // configured key and installs it. The installed program is unchanged on every failure.
    Task<Result<void>> download_and_install(Manifest offer);
    // A fresh check, then the install of what it offers; "No update available" when nothing newer is offered.
    Task<Result<void>> install_latest();

    const UpdaterConfig& config() const { return config_; }

private:
    UpdaterConfig config_;
    tls::HttpClient& http_;
};

}  // namespace quindarex::updater
