#pragma once

#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quindarex::tls {

inline constexpr std::string_view kPinningFailed =
    "Certificate pinning failed: no certificate in chain matches pinned SPKI hash";

// A = a and so on for ASCII letters only; every other byte must be identical.
bool ascii_iequal(std::string_view a, std::string_view b);
bool is_ip_address(std::string_view host);
// Base64 (with padding) of the SHA-256 of the certificate's SubjectPublicKeyInfo element.
std::optional<std::string> spki_pin(std::span<const std::uint8_t> cert_der);

// After X509_verify_cert succeeded on `ctx`: whether the leaf or a presented intermediate of the verified chain
// carries one of `pins`. Every pinned TLS setup of the program checks pins through this one rule.
bool verified_chain_matches_pin(X509_STORE_CTX* ctx, std::span<const std::string> pins);

struct X509StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
using StorePtr = std::shared_ptr<X509_STORE>;

// Parses PEM anchors into a store; fails when none could be read.
std::optional<StorePtr> build_root_store(std::string_view anchors_pem, std::size_t* count = nullptr);

// The standard chain-and-name verification over `inner`, then, for a pinned DNS name, the pin check
// over the verified chain's certificates that the server presented.
class PinningVerifier {
public:
    enum class Outcome { accepted, standard_failure, pin_failure };

    PinningVerifier(StorePtr inner, std::vector<std::string> pinned_hosts, std::vector<std::string> pins)
        : inner_(std::move(inner)), pinned_hosts_(std::move(pinned_hosts)), pins_(std::move(pins)) {}

    X509_STORE* store() const { return inner_.get(); }
    bool is_pinned_host(std::string_view host) const;
    // Runs inside OpenSSL's certificate-verify callback; `host` is the name the connection was made for.
    Outcome verify(X509_STORE_CTX* ctx, const std::string& host) const;
    // Whether a certificate of the chain carries a pinned key; for callers that pin every host (the stream),
    // run after the standard verification succeeded.
    bool chain_matches_pin(X509_STORE_CTX* ctx) const;

private:
    StorePtr inner_;
    std::vector<std::string> pinned_hosts_;
    std::vector<std::string> pins_;
};

}  // namespace quindarex::tls
