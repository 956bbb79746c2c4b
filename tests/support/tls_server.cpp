/*
 * Creates throwaway certificates in memory and serves TLS with them. make_cert generates a key,
 * signs with the issuer's key or its own, and returns PEM and DER text; new_server_context parses
 * the PEM back into an SSL_CTX. TlsServer holds that context for its lifetime, and wrap makes one
 * SSL from it per descriptor, which a TlsConnection then owns. Client hellos and finished
 * handshakes are counted separately, so a client that rejects the certificate shows up in the
 * first count and not the second.
 */
#include "tests/support/tls_server.hpp"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <csignal>
#include <stdexcept>

namespace quindarex::test {

namespace {

// The pointer leads into the BIO's own buffer, so the text is copied out before the caller frees
// the BIO.
std::string bio_text(BIO* b) {
    char* data = nullptr;
    long n = BIO_get_mem_data(b, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

// The BIO reads pem in place without copying it. The caller owns the returned key, which is null
// if the text does not parse.
EVP_PKEY* read_key(const std::string& pem) {
    BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return k;
}

X509* read_cert(const std::string& pem) {
    BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* c = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return c;
}

void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The extension builder takes the subject's key hash from cert and the authority's key
    // identifier from issuer, so cert must already have its public key.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("bad extension " + value);
    // Adds a copy, so the original is freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Owns the SSL but not the socket: SSL_set_fd leaves closing the descriptor to whoever opened it.
class TlsConnection : public ServerConnection {
public:
    TlsConnection(SSL* ssl, std::size_t renegotiate_before_answer)
        : ssl_(ssl), renegotiate_before_answer_(renegotiate_before_answer) {}
    ~TlsConnection() override {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    long read(char* buf, std::size_t n) override { return SSL_read(ssl_, buf, static_cast<int>(n)); }
    bool write_all(const std::string& data) override {
        // Counts write_all calls from 1. A setting of 2 sends the first answer plainly and
        // renegotiates before the second; 0 turns this off. TLS 1.3 has no renegotiation, so there
        // the call fails and write_all returns false.
        if (++answers_ == renegotiate_before_answer_) {
            // Sends the request; the client's answer is handled by the reads that follow.
            if (SSL_renegotiate(ssl_) != 1 || SSL_do_handshake(ssl_) != 1) return false;
        }
        std::size_t off = 0;
        while (off < data.size()) {
            int w = SSL_write(ssl_, data.data() + off, static_cast<int>(data.size() - off));
            if (w <= 0) return false;
            off += static_cast<std::size_t>(w);
        }
        return true;
    }

private:
    SSL* ssl_;
    std::size_t renegotiate_before_answer_;
    std::size_t answers_ = 0;
};

}  // namespace

CertOptions CertOptions::authority(std::string name) {
    CertOptions o;
    o.common_name = std::move(name);
    o.is_ca = true;
    o.not_after_days = 365;
    return o;
}

CertOptions CertOptions::server(std::string name, std::vector<std::string> dns, std::vector<std::string> ips) {
    CertOptions o;
    o.common_name = std::move(name);
    o.dns_names = std::move(dns);
    o.ip_addresses = std::move(ips);
    return o;
}

TestCert make_cert(const CertOptions& o, const TestCert* issuer) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("key generation failed");
    X509* cert = X509_new();
    X509_set_version(cert, o.v1 ? X509_VERSION_1 : X509_VERSION_3);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clears the sign bit so the serial fits in 16 DER bytes without a leading zero: a first byte
    // of 0xC3 becomes 0x43.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // Both limits are offsets from now in seconds: 365 days is 31,536,000, and a negative count
    // lies in the past.
    X509_gmtime_adj(X509_getm_notBefore(cert), o.not_before_days * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), o.not_after_days * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(o.common_name.c_str()),
                               -1, -1, 0);

    X509* issuer_cert = issuer ? read_cert(issuer->cert_pem) : nullptr;
    // Without an issuer the certificate signs itself, and signer is the same pointer as key.
    EVP_PKEY* signer = issuer ? read_key(issuer->key_pem) : key;
    X509_set_issuer_name(cert, issuer_cert ? X509_get_subject_name(issuer_cert) : name);
    // Extensions exist from version 3 on, so a version 1 certificate gets none, not even the CA
    // flag.
    if (!o.v1) {
        X509* authority = issuer_cert ? issuer_cert : cert;
        // Must come before the authority identifier: a self-signed certificate is its own
        // authority, and "keyid:always" fails if that has no subject identifier yet.
        add_ext(cert, authority, NID_subject_key_identifier, "hash");
        add_ext(cert, authority, NID_authority_key_identifier, "keyid:always");
        if (o.is_ca) {
            add_ext(cert, authority, NID_basic_constraints, "critical,CA:TRUE");
            add_ext(cert, authority, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            add_ext(cert, authority, NID_basic_constraints, "critical,CA:FALSE");
            add_ext(cert, authority, NID_key_usage, "critical,digitalSignature");
            add_ext(cert, authority, NID_ext_key_usage, "serverAuth");
            std::string san;
            // Names "a" and "b" give "DNS:a,DNS:b". With no names or addresses the extension is
            // skipped, as an empty value would be rejected.
            for (const auto& d : o.dns_names) san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
            for (const auto& ip : o.ip_addresses) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
            if (!san.empty()) add_ext(cert, authority, NID_subject_alt_name, san);
        }
    }
    // The signature covers all the fields set above, so a later change to them would invalidate
    // it.
    if (X509_sign(cert, signer, EVP_sha256()) <= 0) throw std::runtime_error("signing failed");

    TestCert out;
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, cert);
    out.cert_pem = bio_text(b);
    BIO_free(b);
    b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.key_pem = bio_text(b);
    BIO_free(b);
    // A null pointer makes i2d_X509 allocate the buffer itself, which is why OPENSSL_free releases
    // it.
    unsigned char* der = nullptr;
    int len = i2d_X509(cert, &der);
    out.der.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(len));
    OPENSSL_free(der);

    // Freed separately just when it came from the issuer; otherwise it is key, which is freed
    // below.
    if (issuer) EVP_PKEY_free(signer);
    X509_free(issuer_cert);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

std::string openssl_spki_pin(const TestCert& c) {
    X509* cert = read_cert(c.cert_pem);
    unsigned char* der = nullptr;
    // Hashes the public key structure rather than the certificate, so reissuing with the same key
    // keeps the pin. The 32-byte digest becomes 44 Base64 characters plus a terminating zero,
    // which fits b64.
    int len = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, static_cast<std::size_t>(len), digest);
    OPENSSL_free(der);
    X509_free(cert);
    unsigned char b64[64];
    int n = EVP_EncodeBlock(b64, digest, sizeof digest);
    return std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
}

// The caller owns the returned context and must free it with SSL_CTX_free.
void* new_server_context(const TlsIdentity& id) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    X509* leaf = read_cert(id.leaf.cert_pem);
    EVP_PKEY* key = read_key(id.leaf.key_pem);
    // The certificate goes in first so that the key can be checked against it. The context keeps
    // its own references, so both locals are freed afterwards.
    if (SSL_CTX_use_certificate(ctx, leaf) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
        throw std::runtime_error("server identity rejected");
    }
    X509_free(leaf);
    EVP_PKEY_free(key);
    for (const auto& c : id.chain) SSL_CTX_add_extra_chain_cert(ctx, read_cert(c.cert_pem));  // takes ownership
    return ctx;
}

TlsServer::TlsServer(const TlsIdentity& id, TlsServerOptions options) : HttpServer(false), options_(options) {
    // A client that hangs up mid-handshake must fail the write here, not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    auto* ctx = static_cast<SSL_CTX*>(new_server_context(id));
    if (options_.tls12_only) SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    if (options_.renegotiate_before_answer) {
        // No resumption: the renegotiation is a full handshake, so the client verifies the chain again.
        SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
        SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET);
    }
    // on_client_hello is static and finds its server through this pointer, so it must be set
    // before clients connect.
    SSL_CTX_set_app_data(ctx, this);
    SSL_CTX_set_client_hello_cb(
        ctx, [](SSL* ssl, int*, void*) { return on_client_hello(ssl); }, nullptr);
    ctx_ = ctx;
    // Last, because wrap needs ctx_ and the options in place.
    start();
}

TlsServer::~TlsServer() {
    // Stops serving before the context that wrap uses is released.
    stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

int TlsServer::on_client_hello(void* ssl) {
    auto* self = static_cast<TlsServer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(static_cast<SSL*>(ssl))));
    ++self->client_hellos_;
    return SSL_CLIENT_HELLO_SUCCESS;
}

std::string TlsServer::url(const std::string& path) const { return url_for("127.0.0.1", path); }

std::string TlsServer::url_for(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port()) + path;
}

std::string TlsServer::resolve_entry(const std::string& host) const {
    return host + ":" + std::to_string(port()) + ":127.0.0.1";
}

std::unique_ptr<ServerConnection> TlsServer::wrap(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        // OpenSSL's error queue belongs to the thread; entries left from this handshake could be
        // mistaken for a later call's failure.
        ERR_clear_error();
        SSL_free(ssl);
        return nullptr;
    }
    ++handshakes_;
    return std::make_unique<TlsConnection>(ssl, options_.renegotiate_before_answer);
}

}  // namespace quindarex::test
