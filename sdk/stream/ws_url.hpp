#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quindarex_sdk::stream {

// A WebSocket URL taken apart for connecting.
struct WsUrl {
    bool tls = false;         // "wss"
    std::string host;         // as written, an IPv6 address with its brackets
    std::string port;         // the explicit port, else 443 for wss and 80 for ws
    std::string target;       // path and query, "/" at least
    std::string host_header;  // the host, with the port when it is not the scheme's default
};

// Only "ws" and "wss" URLs with a host and without user-info; a failure reads "URL error: {why}".
quindarex::Result<WsUrl> parse_ws_url(std::string_view url);

}  // namespace quindarex_sdk::stream
