#pragma once

#include <string>
#include <vector>

#include "tests/support/http_server.hpp"

namespace quindarex::test {

// A certificate with its private key, both PEM, and the certificate's DER.
struct TestCert {
    std::string cert_pem;
    std::string key_pem;
    std::string der;
};

struct CertOptions {
    std::string common_name;
    std::vector<std::string> dns_names;     // subjectAltName DNS entries (leaf)
    std::vector<std::string> ip_addresses;  // subjectAltName IP entries (leaf)
    bool is_ca = false;
    long not_before_days = -1;  // relative to now
    long not_after_days = 30;
    bool v1 = false;  // no explicit version field and no extensions

    static CertOptions authority(std::string name);
    static CertOptions server(std::string name, std::vector<std::string> dns, std::vector<std::string> ips = {});
    CertOptions& valid_days(long from, long to) {
        not_before_days = from;
        not_after_days = to;
        return *this;
    }
};

// Makes certificates with the OpenSSL API (P-256 keys, SHA-256 signatures).
// A typical chain: root = make_cert(CertOptions::authority("Root")); inter = make_cert(CertOptions::authority("I"),
// &root); leaf = make_cert(CertOptions::server("leaf", {"api.example"}, {"127.0.0.1"}), &inter).
TestCert make_cert(const CertOptions& options, const TestCert* issuer = nullptr);

// The base64 SHA-256 pin of a certificate's SubjectPublicKeyInfo, computed by OpenSSL (independently of the
// client's own DER walk).
std::string openssl_spki_pin(const TestCert& cert);

// What a TLS server presents: the leaf, the chain it sends after it (in order), and the leaf's key.
struct TlsIdentity {
    TestCert leaf;
    std::vector<TestCert> chain;
};

// A server-side SSL_CTX (as void*) presenting the identity over TLS 1.2 and 1.3; freed with SSL_CTX_free.
void* new_server_context(const TlsIdentity& identity);

struct TlsServerOptions {
    bool tls12_only = false;
    // Before writing its n-th answer on a connection (from 1; 0: never) the server asks for a renegotiation.
    std::size_t renegotiate_before_answer = 0;
};

// HttpServer over TLS 1.2/1.3 on 127.0.0.1. Same scripting and recording as HttpServer; url() gives
// "https://127.0.0.1:PORT"; url_for("api.example") gives "https://api.example:PORT" (map that name to
// 127.0.0.1 with resolve_entry() in the client's configuration).
class TlsServer : public HttpServer {
public:
    explicit TlsServer(const TlsIdentity& identity, TlsServerOptions options = {});
    ~TlsServer() override;

    std::string url(const std::string& path = "") const override;
    std::string url_for(const std::string& host, const std::string& path = "") const;
    // "host:PORT:127.0.0.1", libcurl's resolve form.
    std::string resolve_entry(const std::string& host) const;
    // Completed handshakes (a reused connection adds none).
    std::uint64_t handshakes() const { return handshakes_.load(); }
    // Client hellos beyond the first of each connection: renegotiations the client took part in (TLS 1.2).
    std::uint64_t renegotiations() const { return client_hellos_.load() - handshakes_.load(); }

protected:
    std::unique_ptr<ServerConnection> wrap(int fd) override;

private:
    static int on_client_hello(void* ssl);

    void* ctx_ = nullptr;  // SSL_CTX
    TlsServerOptions options_;
    std::atomic<std::uint64_t> handshakes_{0};
    std::atomic<std::uint64_t> client_hellos_{0};
};

}  // namespace quindarex::test
