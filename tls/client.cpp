/*
 * Supplies the process-wide HTTPS client and the settings it is built from. client() passes
 * product_config() to make_client() on first use and keeps the result in a function-local static,
 * so threads that arrive together wait for one build. deferred_client() hands out a forwarder that
 * reaches client() only once a request is sent.
 */
#include "tls/client.hpp"

#include <cstdio>
#include <cstdlib>

#include "tls/ca_roots.hpp"
#include "tls/client_config.hpp"
#include "tls/maker_hosts.hpp"

namespace quindarex::tls {

std::string_view maker_api_host() { return QUINDAREX_API_HOST; }
std::string_view maker_stream_host() { return QUINDAREX_STREAM_HOST; }
std::string_view maker_web_host() { return QUINDAREX_WEB_HOST; }
std::vector<std::string> maker_spki_pins() { return {QUINDAREX_SPKI_PIN_1, QUINDAREX_SPKI_PIN_2}; }

ClientConfig product_config() {
    ClientConfig c;
    c.anchors_pem = std::string(compiled_roots_pem());
    c.pinned_hosts = {std::string(maker_stream_host()), std::string(maker_api_host()), std::string(maker_web_host())};
    c.pins = maker_spki_pins();
    return c;
}

HttpClient& client() {
    // Built once; never destroyed, so requests still running at exit find it alive.
    static HttpClient* const pinned_client = [] {
        auto built = make_client(product_config());
        // A failed build ends the process: callers get a plain reference with no error to handle,
        // and there is no fallback to an unpinned client.
        if (!built.ok()) {
            std::fprintf(stderr, "Failed to build pinned TLS client: %s\n", built.error().c_str());
            std::abort();
        }
        return std::move(built).value().release();
    }();
    return *pinned_client;
}

namespace {

class DeferredClient final : public HttpClient {
public:
    // Not a coroutine, so client() runs during this call, before the returned task is awaited.
    Task<HttpResult> send(HttpRequest request) override { return client().send(std::move(request)); }
};

}  // namespace

HttpClient& deferred_client() {
    // Never destroyed, as the client it stands for.
    static HttpClient* const deferred = new DeferredClient;
    return *deferred;
}

}  // namespace quindarex::tls
