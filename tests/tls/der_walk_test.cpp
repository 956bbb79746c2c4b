#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "tests/support/tls_server.hpp"
#include "tls/der_reader.hpp"
#include "tls/pinning.hpp"

namespace quindarex {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> view(const Bytes& b) { return {b.data(), b.size()}; }
std::span<const std::uint8_t> view(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string openssl_spki_der(const test::TestCert& c) {
    BIO* b = BIO_new_mem_buf(c.cert_pem.data(), static_cast<int>(c.cert_pem.size()));
    X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    unsigned char* der = nullptr;
    int len = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(x), &der);
    std::string out(reinterpret_cast<char*>(der), static_cast<std::size_t>(len));
    OPENSSL_free(der);
    X509_free(x);
    return out;
}

TEST(DerReader, ReadsElementsByTheHeaderRule) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        std::size_t raw_size;  // bytes of the whole element when ok
    };
    const std::vector<Case> cases = {
        {"short form", {0x04, 0x02, 0xAA, 0xBB, 0xCC}, true, 4},
        {"0x80 means no content", {0x05, 0x80, 0xAA}, true, 2},
        {"one length byte", {0x04, 0x81, 0x01, 0xAA}, true, 4},
        {"four length bytes", {0x04, 0x84, 0x00, 0x00, 0x00, 0x01, 0xAA}, true, 7},
        {"five length bytes fail", {0x04, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0xAA}, false, 0},
        {"content beyond the end", {0x04, 0x03, 0xAA}, false, 0},
        {"length bytes missing", {0x04, 0x82, 0x01}, false, 0},
        {"no length byte", {0x04}, false, 0},
        {"nothing", {}, false, 0},
        {"huge four-byte length", {0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tls::DerReader skip(view(c.bytes));
        EXPECT_EQ(skip.skip_element(), c.ok);
        tls::DerReader raw(view(c.bytes));
        auto el = raw.read_element_raw();
        ASSERT_EQ(el.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(el->size(), c.raw_size);
            EXPECT_EQ(el->data(), c.bytes.data());  // a view into the same bytes, not a copy
            EXPECT_EQ(raw.position(), c.raw_size);
        }
    }
}

TEST(DerReader, WalksToTheSubjectPublicKeyInfoOfRealCertificates) {
    auto root = test::make_cert(test::CertOptions::authority("Walk Root"));
    auto leaf = test::make_cert(test::CertOptions::server("walk.test", {"walk.test"}), &root);
    auto v1 = test::make_cert([] {
        auto o = test::CertOptions::server("v1.test", {});
        o.v1 = true;
        return o;
    }());
    ASSERT_NE(static_cast<std::uint8_t>(v1.der[4]), 0xA0);  // no explicit version field in a v1 certificate
    for (const auto* c : {&root, &leaf, &v1}) {
        auto spki = tls::find_spki(view(c->der));
        ASSERT_TRUE(spki.has_value());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(spki->data()), spki->size()), openssl_spki_der(*c));
        EXPECT_EQ(tls::spki_pin(view(c->der)), test::openssl_spki_pin(*c));
        EXPECT_EQ(tls::spki_pin(view(c->der))->size(), 44u);
    }
}

TEST(DerReader, PassesOverCertificatesItCannotWalk) {
    auto root = test::make_cert(test::CertOptions::authority("Broken Root"));
    const std::string& der = root.der;
    auto spki = *tls::find_spki(view(der));
    std::size_t spki_end =
        static_cast<std::size_t>(spki.data() - reinterpret_cast<const std::uint8_t*>(der.data())) + spki.size();

    // Truncated just before the end of the key: the declared length no longer fits.
    EXPECT_FALSE(tls::find_spki(view(der.substr(0, spki_end - 1))).has_value());
    // Truncated after the key: the walk does not use the outer lengths, so the key is still found.
    EXPECT_TRUE(tls::find_spki(view(der.substr(0, spki_end))).has_value());
    EXPECT_FALSE(tls::find_spki(view(der.substr(0, 1))).has_value());

    // The serial number's length written with five length bytes.
    std::string five = der;
    std::size_t serial = 4 + 4 + 5;  // outer header (4), TBS header (4), version element (5)
    ASSERT_EQ(static_cast<std::uint8_t>(five[serial]), 0x02);
    five[serial + 1] = static_cast<char>(0x85);
    EXPECT_FALSE(tls::find_spki(view(five)).has_value());

    // Not a SEQUENCE at the top.
    std::string not_seq = der;
    not_seq[0] = 0x31;
    EXPECT_FALSE(tls::find_spki(view(not_seq)).has_value());
    EXPECT_FALSE(tls::spki_pin(view(not_seq)).has_value());
}

}  // namespace
}  // namespace quindarex
