/*
 * Carries an update from the feed to the installed folder. config_from_settings() builds the
 * configuration, check() fetches the manifest and compares versions, and download_and_install()
 * fetches the package, verifies it and passes it to install_archive(). Both steps refuse to run
 * without a program folder, before any request is sent. The HTTP client is held by reference and
 * must outlive the Updater and its running coroutines.
 */
#include "updater/updater.hpp"

#include "core/json/parse.hpp"

namespace quindarex::updater {

namespace {

constexpr std::string_view kDevelopmentBuild = "Updates are not available for a development build";

// The span borrows the string's bytes, so the string must stay alive and unchanged while it is
// used.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

Result<UpdaterConfig> config_from_settings(std::string_view settings_json, std::string_view current_version,
                                           std::optional<std::filesystem::path> program_dir) {
    auto parsed = json::parse(settings_json);
    if (!parsed.ok()) return err("The updater settings could not be read: " + parsed.error());
    const json::Value* endpoints = parsed->find("endpoints");
    const json::Value* pubkey = parsed->find("pubkey");
    // The first endpoint is the one used; further entries are neither checked nor tried.
    if (!endpoints || !endpoints->is_array() || endpoints->items().empty() || !endpoints->items()[0].is_string() ||
        !pubkey || !pubkey->is_string()) {
        return err("The updater settings lack an endpoint or a key");
    }
    UpdaterConfig c;
    c.endpoint = endpoints->items()[0].as_string();
    auto key = parse_public_key(pubkey->as_string());
    if (!key.ok()) return std::move(key).take_error();
    c.key = *key;
    auto version = Version::parse(current_version);
    if (!version.ok()) return std::move(version).take_error();
    c.current = std::move(version).value();
    c.program_dir = std::move(program_dir);
    return c;
}

Task<Result<std::optional<Manifest>>> Updater::check() {
    if (!config_.program_dir) co_return err(std::string(kDevelopmentBuild));
    tls::HttpRequest request;
    request.url = config_.endpoint;
    request.headers = {{"Accept", "application/json"}};
    // The limit is 1 << 20, or 1,048,576 bytes, far below the 256 MiB default for packages.
    request.max_body_bytes = kMaxManifestBytes;
    tls::HttpResult answer = co_await http_.send(std::move(request));
    if (!answer.ok()) co_return err("The update manifest could not be fetched: " + answer.error());
    if (answer->status != 200) {
        co_return err("The update manifest could not be fetched: the server answered " +
                      std::to_string(answer->status));
    }
    auto manifest = parse_manifest(answer->body);
    if (!manifest.ok()) co_return std::move(manifest).take_error();
    // An empty optional is a success that means nothing newer. Running 1.3.0, a feed that names
    // 1.3.0 or 1.2.9 gives that; running 1.3.0-beta.1, a feed that names 1.3.0 gives an offer.
    if (compare(manifest->version, config_.current) <= 0) co_return std::optional<Manifest>{};
    co_return std::optional<Manifest>(std::move(manifest).value());
}

// The offer is taken by value so that it stays in the coroutine's frame while the download is
// awaited; a reference could outlive the caller's object.
Task<Result<void>> Updater::download_and_install(Manifest offer) {
    if (!config_.program_dir) co_return err(std::string(kDevelopmentBuild));
    tls::HttpRequest request;
    // The address is copied because the offer's signature and version are still needed after the
    // download.
    request.url = offer.url;
    request.max_body_bytes = config_.max_package_bytes;
    tls::HttpResult answer = co_await http_.send(std::move(request));
    // A package above the limit stops the transfer as soon as it grows past it, and is answered as such.
    if (!answer.ok()) co_return err("The update could not be downloaded: " + answer.error());
    if (answer->status != 200) {
        co_return err("The update could not be downloaded: the server answered " + std::to_string(answer->status));
    }
    // The package is held in memory until its signature has held, so unverified bytes are neither
    // written to disk nor given to tar.
    auto verified = verify(config_.key, offer.signature, bytes_of(answer->body));
    if (!verified.ok()) co_return std::move(verified).take_error();
    // The offer's version must match the version file inside the package, so a correctly signed
    // package of another version is refused. This call is not awaited: the thread stays in it
    // until the unpacking and the swap are done.
    co_return install_archive(*config_.program_dir, bytes_of(answer->body), offer.version.text, config_.steps);
}

Task<Result<void>> Updater::install_latest() {
    auto offer = co_await check();
    if (!offer.ok()) co_return std::move(offer).take_error();
    // Nothing newer is an error here, unlike in check(), because the caller asked for an install.
    if (!offer->has_value()) co_return err("No update available");
    co_return co_await download_and_install(std::move(**offer));
}

}  // namespace quindarex::updater
