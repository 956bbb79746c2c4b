#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "tls/der_reader.hpp"
#include "tls/pinning.hpp"

namespace quindarex_sdk::stream::tls {

// The DER walk and the pin check are the HTTPS client's own: one implementation for both.
using DerReader = quindarex::tls::DerReader;
using PinningVerifier = quindarex::tls::PinningVerifier;

// What one connection's certificate check found, beyond OpenSSL's own verdict.
struct TlsVerifyState {
    bool pin_failed = false;
};

// The TLS client setup of the stream, shared by every connection attempt of a worker: TLS 1.3 and 1.2, the
// compiled-in roots (plus any extra anchors), the standard chain and host-name check, and then, when pins are
// given, a certificate of the verified chain must carry one of the pinned keys, whatever the host.
class PinnedTlsConfig {
public:
    PinnedTlsConfig(quindarex::tls::StorePtr store, std::optional<std::vector<std::string>> pins);
    PinnedTlsConfig(const PinnedTlsConfig&) = delete;
    PinnedTlsConfig& operator=(const PinnedTlsConfig&) = delete;

    boost::asio::ssl::context& context() { return ctx_; }
    bool pinned() const { return pinned_; }
    const PinningVerifier& verifier() const { return verifier_; }

    // Per connection, before the handshake: SNI (for a host name), the name or address the chain must match,
    // and where the verifier reports a pin failure.
    quindarex::Result<void> prepare(SSL* ssl, const std::string& host, TlsVerifyState* state) const;

private:
    static int on_verify(X509_STORE_CTX* ctx, void* arg);

    boost::asio::ssl::context ctx_;
    bool pinned_;
    PinningVerifier verifier_;
};

// `extra_anchors_pem` adds trust anchors to the compiled-in roots (a test service's own authority).
quindarex::Result<std::shared_ptr<PinnedTlsConfig>> build_pinned_tls_config(std::vector<std::string> pins,
                                                                            std::string_view extra_anchors_pem = {});
// The same checks without pins: the standard verification alone.
quindarex::Result<std::shared_ptr<PinnedTlsConfig>> build_standard_tls_config(std::string_view extra_anchors_pem = {});

}  // namespace quindarex_sdk::stream::tls
