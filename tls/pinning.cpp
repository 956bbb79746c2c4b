/*
 * Decides whether a TLS peer's certificate is acceptable. PinningVerifier::verify has OpenSSL
 * build and check the chain for the connection's name; for a listed DNS name it then wants a
 * pinned key in that chain as well. The pin check reads the chain X509_verify_cert leaves in the
 * context, so it has to come second. Each eligible certificate is reduced by spki_pin to Base64
 * text and compared with the configured pins as plain strings.
 */
#include "tls/pinning.hpp"

#include <arpa/inet.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include "core/encoding/base64.hpp"
#include "tls/der_reader.hpp"

namespace quindarex::tls {

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool is_ip_address(std::string_view host) {
    std::string h(host);
    // inet_pton takes neither brackets nor a zone, so both are cut first: "[fe80::1%eth0]" becomes
    // "fe80::1%eth0", then "fe80::1".
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (auto pct = h.find('%'); pct != std::string::npos) h.resize(pct);
    unsigned char buf[16];
    return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

std::optional<std::string> spki_pin(std::span<const std::uint8_t> cert_der) {
    auto spki = find_spki(cert_der);
    if (!spki) return std::nullopt;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(spki->data(), spki->size(), digest);
    // The 32 digest bytes become 44 characters with padding; a configured pin must have exactly
    // this form to match.
    return base64_encode(digest);
}

std::optional<StorePtr> build_root_store(std::string_view anchors_pem, std::size_t* count) {
    StorePtr store(X509_STORE_new(), X509StoreFree{});
    if (!store) return std::nullopt;
    BIO* bio = BIO_new_mem_buf(anchors_pem.data(), static_cast<int>(anchors_pem.size()));
    if (!bio) return std::nullopt;
    std::size_t added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        // The store takes its own reference, so this one is released whether or not the add
        // succeeded.
        if (X509_STORE_add_cert(store.get(), cert) == 1) ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    if (count) *count = added;
    if (added == 0) return std::nullopt;
    return store;
}

bool PinningVerifier::is_pinned_host(std::string_view host) const {
    for (const auto& h : pinned_hosts_) {
        if (ascii_iequal(h, host)) return true;
    }
    return false;
}

bool verified_chain_matches_pin(X509_STORE_CTX* ctx, std::span<const std::string> pins) {
    auto matches = [&](X509* cert) {
        // A null pointer makes i2d_X509 allocate the buffer, which is then ours to free.
        unsigned char* der = nullptr;
        int len = i2d_X509(cert, &der);
        if (len <= 0) return false;
        auto pin = spki_pin(std::span<const std::uint8_t>(der, static_cast<std::size_t>(len)));
        OPENSSL_free(der);
        if (!pin) return false;
        for (const auto& p : pins) {
            if (p == *pin) return true;
        }
        return false;
    };
    auto presented = [&](X509* cert) {
        STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(ctx);
        for (int i = 0; sent && i < sk_X509_num(sent); ++i) {
            if (X509_cmp(sk_X509_value(sent, i), cert) == 0) return true;
        }
        return false;
    };
    // Only the chain that verification built counts: a certificate the server merely sent alongside its own
    // (the maker's real one, say) proves nothing. The last element is the anchor from the store, never the
    // server's; an intermediate counts only when the server presented it.
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx);
    const int n = chain ? sk_X509_num(chain) : 0;
    for (int i = 0; i < n; ++i) {
        X509* c = sk_X509_value(chain, i);
        // For leaf, intermediate and root (n = 3), index 0 is tried, index 1 only if presented,
        // and index 2 is skipped. In a chain of one the leaf is also the last element and is still
        // tried.
        if (i > 0 && (i == n - 1 || !presented(c))) continue;
        if (matches(c)) return true;
    }
    return false;
}

bool PinningVerifier::chain_matches_pin(X509_STORE_CTX* ctx) const { return verified_chain_matches_pin(ctx, pins_); }

PinningVerifier::Outcome PinningVerifier::verify(X509_STORE_CTX* ctx, const std::string& host) const {
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    bool ip = is_ip_address(host);
    // The expected name or address must be set before X509_verify_cert, which does the matching
    // itself.
    if (ip) {
        std::string bare = host;
        if (bare.size() >= 2 && bare.front() == '[') bare = bare.substr(1, bare.size() - 2);
        X509_VERIFY_PARAM_set1_ip_asc(param, bare.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    }
    if (X509_verify_cert(ctx) != 1) return Outcome::standard_failure;
    // An IP address ends here even if it is listed among the pinned hosts.
    if (ip || !is_pinned_host(host)) return Outcome::accepted;
    if (chain_matches_pin(ctx)) return Outcome::accepted;
    // The standard verification succeeded, so the context holds no error yet; this one gives
    // OpenSSL a reason for the rejection.
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    return Outcome::pin_failure;
}

}  // namespace quindarex::tls
