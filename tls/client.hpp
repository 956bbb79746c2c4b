#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "tls/http_result.hpp"

namespace quindarex::tls {

// Well above any real answer of the services this client talks to.
inline constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{16} << 20;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The largest answer body accepted; the transfer stops as soon as a body grows beyond it, and the call
    // fails as a transport failure without a response. Calls that fetch a big list raise it.
    std::size_t max_body_bytes = kDefaultMaxBodyBytes;
};

// The process-wide HTTPS client: one connection pool, compiled-in roots, the maker's hosts pinned.
// A transport failure answers its description, which never carries a URL's query or user-info.
// Redirects are not followed: a 3xx answer comes back as it is.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual Task<HttpResult> send(HttpRequest request) = 0;
};

// Built once, on first use.
HttpClient& client();
// Stands for client() to a holder that may never send: the client is built (or its build waited for) at the first
// request instead of when the holder is made.
HttpClient& deferred_client();

}  // namespace quindarex::tls
