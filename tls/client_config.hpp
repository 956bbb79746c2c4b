#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "tls/client.hpp"

namespace quindarex::tls {

// Everything a client is built from. The product client uses product_config(); tests and benchmarks build
// clients of their own with their own anchors, pinned hosts and pins.
struct ClientConfig {
    std::string anchors_pem;                // the trust anchors, PEM; the system store is never read
    std::vector<std::string> pinned_hosts;  // DNS names that must present a pinned key
    std::vector<std::string> pins;          // base64 SHA-256 of a SubjectPublicKeyInfo
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds request_timeout{30'000};
    // "host:port:address" entries that bypass name resolution (libcurl's CURLOPT_RESOLVE form).
    std::vector<std::string> resolve;
    // Every request opens and closes a connection of its own: for measuring what the pool saves.
    bool fresh_connection_each_request = false;
    // Whether the proxy environment variables apply.
    bool use_proxy_environment = true;
};

// The configuration of the process-wide client: the compiled-in roots and the maker's hosts and pins.
ClientConfig product_config();

// Builds a client that owns its own connection pool and network thread.
Result<std::unique_ptr<HttpClient>> make_client(ClientConfig config);

}  // namespace quindarex::tls
