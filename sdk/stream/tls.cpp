/*
 * Builds a TLS client configuration from the compiled-in roots plus optional extra anchors, then
 * applies it to individual connections. Both public builders go through one helper and differ only
 * in whether a pin list is present. For each connection, prepare() must run before the handshake,
 * because it sets the name or address that the certificate check compares against. During the
 * handshake OpenSSL calls on_verify(), which reports a pin mismatch through the state object that
 * prepare() attached.
 */
#include "sdk/stream/tls.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "tls/ca_roots.hpp"

namespace quindarex_sdk::stream::tls {

namespace {

// Where a connection's TlsVerifyState hangs on its SSL object (Asio keeps the app data for itself).
int verify_state_index() {
    // Allocated once per process, on first use, so that prepare() and on_verify() address the same
    // slot.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

quindarex::Result<std::shared_ptr<PinnedTlsConfig>> build(std::optional<std::vector<std::string>> pins,
                                                          std::string_view extra_anchors_pem) {
    std::string anchors(quindarex::tls::compiled_roots_pem());
    if (!extra_anchors_pem.empty()) {
        // Parsed alone first, so that a failure names the extra anchors; the joined text is parsed
        // again below for the store that is kept.
        std::size_t extra = 0;
        if (!quindarex::tls::build_root_store(extra_anchors_pem, &extra)) {
            return quindarex::err("no certificate could be read from the extra trust anchors");
        }
        anchors += "\n";
        anchors += extra_anchors_pem;
    }
    auto store = quindarex::tls::build_root_store(anchors);
    if (!store) return quindarex::err("no trust anchor could be read");
    return std::make_shared<PinnedTlsConfig>(std::move(*store), std::move(pins));
}

}  // namespace

// An empty pin list still counts as pinned; only nullopt turns the pin check off.
PinnedTlsConfig::PinnedTlsConfig(quindarex::tls::StorePtr store, std::optional<std::vector<std::string>> pins)
    : ctx_(boost::asio::ssl::context::tls_client),
      pinned_(pins.has_value()),
      verifier_(store, {}, pins.value_or(std::vector<std::string>{})) {
    SSL_CTX* c = ctx_.native_handle();
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(c, TLS1_3_VERSION);
    // Only these anchors are trusted; the system store is never read.
    SSL_CTX_set1_cert_store(c, store.get());
    SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
    // This callback replaces OpenSSL's own chain check, so on_verify() has to run it itself. The
    // context keeps a raw pointer to this object, which must therefore stay at its address while
    // handshakes can run.
    SSL_CTX_set_cert_verify_callback(c, &PinnedTlsConfig::on_verify, this);
    SSL_CTX_set_options(c, SSL_OP_NO_RENEGOTIATION);
}

int PinnedTlsConfig::on_verify(X509_STORE_CTX* x, void* arg) {
    const auto* self = static_cast<const PinnedTlsConfig*>(arg);
    // The standard check (chain to the anchors, dates, usages, the connection's host name) comes first; its
    // failure stands unchanged, whatever the pins.
    if (X509_verify_cert(x) != 1) return 0;
    if (!self->pinned_ || self->verifier_.chain_matches_pin(x)) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(x, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (ssl) {
        if (auto* state = static_cast<TlsVerifyState*>(SSL_get_ex_data(ssl, verify_state_index()))) {
            state->pin_failed = true;
        }
    }
    // Without an error set here, the verify result would still read as success from the chain
    // check.
    X509_STORE_CTX_set_error(x, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

// The state is borrowed, not owned: it must outlive the handshake.
quindarex::Result<void> PinnedTlsConfig::prepare(SSL* ssl, const std::string& host, TlsVerifyState* state) const {
    SSL_set_ex_data(ssl, verify_state_index(), state);
    std::string bare = host;
    // A bracketed IPv6 literal such as "[::1]" becomes "::1", the form the address check takes.
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (quindarex::tls::is_ip_address(bare)) {
        // An address is matched against the certificate's IP entries, and no SNI is sent, since
        // SNI carries only DNS names.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), bare.c_str()) != 1) {
            return quindarex::err("invalid IP address " + bare);
        }
        return quindarex::ok();
    }
    if (SSL_set_tlsext_host_name(ssl, bare.c_str()) != 1 || SSL_set1_host(ssl, bare.c_str()) != 1) {
        return quindarex::err("invalid host name " + bare);
    }
    return quindarex::ok();
}

quindarex::Result<std::shared_ptr<PinnedTlsConfig>> build_pinned_tls_config(std::vector<std::string> pins,
                                                                            std::string_view extra_anchors_pem) {
    return build(std::move(pins), extra_anchors_pem);
}

quindarex::Result<std::shared_ptr<PinnedTlsConfig>> build_standard_tls_config(std::string_view extra_anchors_pem) {
    return build(std::nullopt, extra_anchors_pem);
}

}  // namespace quindarex_sdk::stream::tls
