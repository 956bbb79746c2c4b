// The walk that finds a certificate's SubjectPublicKeyInfo answers a range inside the bytes it was given (the
// input sits in a buffer of exactly its size, so AddressSanitizer sees any read past it), and on every
// certificate that OpenSSL reads as DER it answers an element that OpenSSL reads as the very key it finds.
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

struct PubkeyFree {
    void operator()(X509_PUBKEY* k) const { X509_PUBKEY_free(k); }
};

// A SubjectPublicKeyInfo as OpenSSL writes it again. Its writer normalises what DER leaves no choice in but a
// certificate may still hold (a bit string's unused bits set, say), so the walk's element and OpenSSL's are
// compared in this form: both must be the same key, whatever such bits say.
std::optional<std::string> reencoded(X509_PUBKEY* key) {
    unsigned char* der = nullptr;
    int n = i2d_X509_PUBKEY(key, &der);
    if (n < 0) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(der), static_cast<std::size_t>(n));
    OPENSSL_free(der);
    return out;
}

// The SubjectPublicKeyInfo element as OpenSSL reads it, written again, when the input is exactly one certificate
// in DER.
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
    return reencoded(X509_get_X509_PUBKEY(cert.get()));
}

// The walk's element read by OpenSSL as a SubjectPublicKeyInfo and written again; none when it reads as none.
std::optional<std::string> spki_reencoded(std::span<const std::uint8_t> element) {
    const unsigned char* p = element.data();
    std::unique_ptr<X509_PUBKEY, PubkeyFree> key(d2i_X509_PUBKEY(nullptr, &p, static_cast<long>(element.size())));
    if (!key || p != element.data() + element.size()) return std::nullopt;
    return reencoded(key.get());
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
        check(spki_reencoded(*spki) == expected, "the key found differs from OpenSSL's");
    }
    return 0;
}
