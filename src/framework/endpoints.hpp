#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace quindarex {

// Replacements for built-in outside endpoints, so the headless host and the desktop app's test build can be pointed
// at loopback fakes. Every member is optional; an absent one keeps the built-in endpoint. The shipped desktop app
// never reads them.
struct EndpointOverrides {
    std::optional<std::string> stream_url;                // a full WebSocket URL (wss://, or ws:// to this machine)
    std::optional<std::string> stream_ca_file;            // a PEM certificate added to the stream's trust anchors
    std::optional<std::vector<std::string>> stream_pins;  // SPKI pin texts replacing the built-in ones
    std::optional<std::string> dexscreener;               // base URLs of the public market-data services
    std::optional<std::string> jupiter;
    std::optional<std::string> coingecko;
    std::optional<std::string> geckoterminal;
    // The update feed's manifest URL, a PEM certificate its client trusts besides the built-in roots, and the
    // update-signing public key in the form of the build setting.
    std::optional<std::string> update_url;
    std::optional<std::string> update_ca_file;
    std::optional<std::string> update_pubkey;
};

// The variable that names the overrides file.
inline constexpr const char* kEndpointsVariable = "QUINDAREX_ENDPOINTS";

// Reads the JSON object in `text`. Unknown members are refused (a misspelt one would silently leave a
// real endpoint in place); a plain ws:// or http:// URL must name this machine.
Result<EndpointOverrides> parse_endpoint_overrides(const std::string& text);

// The overrides from the file named by QUINDAREX_ENDPOINTS; none when the variable is unset or empty.
Result<EndpointOverrides> load_endpoint_overrides();

}  // namespace quindarex
