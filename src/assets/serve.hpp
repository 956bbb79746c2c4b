#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_asset_store.hpp"
#include "core/url/percent.hpp"

namespace quindarex::assets {

// The host under which the page's own scheme serves the store.
inline constexpr std::string_view kServingHost = "localhost";

struct ServedAsset {
    int status = 200;
    std::string content_type;
    std::string body;
    // Set for documents (HTML, SVG, XML): the policy extended by the document's hashes and nonces.
    std::optional<std::string> content_security_policy;
};

// A 64-bit number from the system's secure random source, one per nonce.
using NonceSource = std::function<std::uint64_t()>;
std::uint64_t secure_random_u64();

// The path of a URL of the page's scheme ("x://localhost/a/b?q" gives "/a/b"); another host gives "".
std::string request_path(std::string_view url);
// One trailing "/" removed, percent-decoded (invalid UTF-8 replaced), one leading "/" removed; "" is "index.html".
std::string normalise_path(std::string_view path);
// The path's decoding is the one for every URL text.
using quindarex::percent_decode;
std::string content_type(std::string_view key, std::string_view bytes);
// The policy with script-src and style-src extended by the hashes and nonces; other directives as they were.
std::string extend_policy(std::string_view policy, std::span<const HashRecord> hashes,
                          const std::vector<std::string>& script_nonces, const std::vector<std::string>& style_nonces);

// The answer to one request of the page's scheme: the first candidate of the fallback chain that the store holds,
// or status 500 with "asset not found: {path}".
ServedAsset serve_request(const EmbeddedAssetStore& store, std::string_view url, std::string_view policy,
                          const NonceSource& nonces = secure_random_u64);

}  // namespace quindarex::assets
