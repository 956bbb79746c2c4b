// The walk that finds a certificate's SubjectPublicKeyInfo answers a range inside the bytes it was given (the
// input sits in a buffer of exactly its size, so AddressSanitizer sees any read past it), and on every
// certificate that OpenSSL reads as DER it answers the very element OpenSSL finds.
// The seeds are certificates made with "openssl req -x509" and "openssl x509 -req": P-256 with a subject
// alternative name, Ed25519, an RSA authority, a version-1 leaf and a leaf the authority signed.
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "fuzz/check.hpp"
#include "tls/der_reader.hpp"

using quindarex::fuzz::check;

namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};

// The SubjectPublicKeyInfo element as OpenSSL reads it, when the input is exactly one certificate in DER.
std::optional<std::string> openssl_spki(const std::uint8_t* data, std::size_t size) {
    const unsigned char* p = data;
    std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &p, static_cast<long>(size)));
    if (!cert || p != data + size) return std::nullopt;
    unsigned char* der = nullptr;
    int n = i2d_X509(cert.get(), &der);
    if (n < 0) return std::nullopt;
    bool canonical = static_cast<std::size_t>(n) == size && std::memcmp(der, data, size) == 0;
    OPENSSL_free(der);
    if (!canonical) return std::nullopt;
    unsigned char* spki = nullptr;
    n = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert.get()), &spki);
    if (n < 0) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(spki), static_cast<std::size_t>(n));
    OPENSSL_free(spki);
    // A key re-encoded differently from how it stood is not comparable byte for byte.
    if (std::string_view(reinterpret_cast<const char*>(data), size).find(out) == std::string_view::npos) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> cert(data, size);
    auto spki = quindarex::tls::find_spki(cert);
    if (spki) {
        check(spki->data() >= data && spki->data() + spki->size() <= data + size, "the answer lies outside the bytes");
        check(!spki->empty(), "an empty element");
    }
    if (auto expected = openssl_spki(data, size)) {
        check(spki.has_value(), "no key found in a certificate that OpenSSL reads");
        std::string_view found(reinterpret_cast<const char*>(spki->data()), spki->size());
        check(found == *expected, "the key found differs from OpenSSL's");
    }
    return 0;
}
