#include "tls/pinning.hpp"

#include <gtest/gtest.h>

#include "core/runtime/runtime.hpp"
#include "tests/support/tls_server.hpp"
#include "tls/ca_roots.hpp"
#include "tls/client_config.hpp"
#include "tls/maker_hosts.hpp"

namespace quindarex {
namespace {

using test::CertOptions;
using test::ScriptedResponse;
using test::TestCert;
using test::TlsIdentity;
using test::TlsServer;

constexpr const char* kPinnedHost = "api.pinned.test";
constexpr const char* kOtherHost = "other.test";
const std::string kUnrelatedPin = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

tls::HttpResult send(Runtime& rt, tls::HttpClient& c, std::string url) {
    auto task = [](tls::HttpClient& c, std::string url) -> Task<std::optional<tls::HttpResult>> {
        tls::HttpRequest r;
        r.url = std::move(url);
        co_return co_await c.send(std::move(r));
    };
    return *run_blocking(rt.executor(), task(c, std::move(url)));
}

// A root, an intermediate it signed and a leaf the intermediate signed, made once for the whole suite.
struct Pki {
    TestCert root = test::make_cert(CertOptions::authority("Test Root"));
    TestCert inter = test::make_cert(CertOptions::authority("Test Intermediate"), &root);
    TestCert leaf = test::make_cert(CertOptions::server(kPinnedHost, {kPinnedHost, kOtherHost}, {"127.0.0.1"}), &inter);
    TestCert expired = test::make_cert(CertOptions::server(kPinnedHost, {kPinnedHost}).valid_days(-30, -1), &inter);
    TestCert wrong_name = test::make_cert(CertOptions::server("elsewhere.test", {"elsewhere.test"}), &inter);
};

const Pki& pki() {
    static const Pki p;
    return p;
}

class PinningTest : public ::testing::Test {
protected:
    std::unique_ptr<tls::HttpClient> make(const TlsServer& srv, std::vector<std::string> pins,
                                          std::vector<std::string> pinned = {kPinnedHost},
                                          std::string anchors = pki().root.cert_pem) {
        tls::ClientConfig c;
        c.anchors_pem = std::move(anchors);
        c.pinned_hosts = std::move(pinned);
        c.pins = std::move(pins);
        c.use_proxy_environment = false;
        c.resolve = {srv.resolve_entry(kPinnedHost), srv.resolve_entry(kOtherHost),
                     srv.resolve_entry("API.PINNED.TEST")};
        auto built = tls::make_client(std::move(c));
        EXPECT_TRUE(built.ok());
        return std::move(built).value();
    }

    Runtime rt_{2};
};

TEST_F(PinningTest, AcceptsAPinOnTheLeafOrOnTheSentIntermediate) {
    TlsServer srv({pki().leaf, {pki().inter}});
    for (const auto* pinned_cert : {&pki().leaf, &pki().inter}) {
        auto c = make(srv, {kUnrelatedPin, test::openssl_spki_pin(*pinned_cert)});
        auto res = send(rt_, *c, srv.url_for(kPinnedHost, "/ok"));
        ASSERT_TRUE(res.ok()) << res.error();
        EXPECT_EQ(res->status, 200);
    }
}

TEST_F(PinningTest, RejectsAValidChainWithoutAPinnedKey) {
    TlsServer srv({pki().leaf, {pki().inter}});
    // The root's key does not count: the server never presents it.
    auto c = make(srv, {kUnrelatedPin, test::openssl_spki_pin(pki().root)});
    auto res = send(rt_, *c, srv.url_for(kPinnedHost, "/x"));
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error(), tls::kPinningFailed);
    EXPECT_EQ(srv.request_count(), 0u);
}

// A server holding a trusted certificate of its own for the pinned host sends the maker's real certificate
// alongside it: only the chain that verification built may carry the pin, not whatever else was sent.
TEST_F(PinningTest, RefusesTheMakersCertificateSentBesideAnotherTrustedChain) {
    const TestCert other_root = test::make_cert(CertOptions::authority("Other Root"));
    const TestCert other_inter = test::make_cert(CertOptions::authority("Other Intermediate"), &other_root);
    const TestCert other_leaf = test::make_cert(CertOptions::server(kPinnedHost, {kPinnedHost}), &other_inter);
    const std::string both_roots = pki().root.cert_pem + other_root.cert_pem;
    const std::vector<std::string> pins = {test::openssl_spki_pin(pki().leaf), test::openssl_spki_pin(pki().inter)};
    for (const auto* appended : {&pki().leaf, &pki().inter}) {
        SCOPED_TRACE(appended == &pki().leaf ? "maker's leaf appended" : "maker's intermediate appended");
        TlsServer srv({other_leaf, {other_inter, *appended}});
        auto c = make(srv, pins, {kPinnedHost}, both_roots);
        auto res = send(rt_, *c, srv.url_for(kPinnedHost, "/x"));
        ASSERT_FALSE(res.ok());
        EXPECT_EQ(res.error(), tls::kPinningFailed);
        EXPECT_EQ(srv.request_count(), 0u);
    }
    // The same client still reaches the maker's own chain, so the refusals above come from the pin rule.
    TlsServer maker({pki().leaf, {pki().inter}});
    auto c = make(maker, pins, {kPinnedHost}, both_roots);
    auto res = send(rt_, *c, maker.url_for(kPinnedHost, "/ok"));
    ASSERT_TRUE(res.ok()) << res.error();
    EXPECT_EQ(res->status, 200);
}

TEST_F(PinningTest, PinsAHostWrittenInCapitals) {
    TlsServer srv({pki().leaf, {pki().inter}});
    auto unpinned = make(srv, {kUnrelatedPin});
    auto res = send(rt_, *unpinned, srv.url_for("API.PINNED.TEST", "/x"));
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error(), tls::kPinningFailed);

    auto pinned = make(srv, {test::openssl_spki_pin(pki().leaf)});
    auto ok = send(rt_, *pinned, srv.url_for("API.PINNED.TEST", "/x"));
    EXPECT_TRUE(ok.ok()) << ok.error();
}

TEST_F(PinningTest, OtherHostsAndIpAddressesAreNotPinned) {
    TlsServer srv({pki().leaf, {pki().inter}});
    // Even an IP address listed among the pinned names is verified without pins.
    auto c = make(srv, {kUnrelatedPin}, {kPinnedHost, "127.0.0.1"});
    auto other = send(rt_, *c, srv.url_for(kOtherHost, "/x"));
    EXPECT_TRUE(other.ok()) << other.error();
    auto ip = send(rt_, *c, srv.url("/x"));
    EXPECT_TRUE(ip.ok()) << ip.error();
}

TEST_F(PinningTest, StandardFailuresComeFirstAndUnchanged) {
    struct Case {
        const char* name;
        const TestCert* leaf;
        std::string anchors;
        const char* expected_fragment;
    };
    const std::vector<Case> cases = {
        {"expired", &pki().expired, pki().root.cert_pem, "expired"},
        {"wrong name", &pki().wrong_name, pki().root.cert_pem, "hostname mismatch"},
        {"untrusted root", &pki().leaf, test::make_cert(CertOptions::authority("Stranger")).cert_pem, "issuer"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        TlsServer srv({*cs.leaf, {pki().inter}});
        // No pin matches: had the pins been examined first, the pinning text would show.
        auto c = make(srv, {kUnrelatedPin}, {kPinnedHost}, cs.anchors);
        auto res = send(rt_, *c, srv.url_for(kPinnedHost, "/x"));
        ASSERT_FALSE(res.ok());
        EXPECT_NE(res.error(), tls::kPinningFailed);
        EXPECT_NE(res.error().find(cs.expected_fragment), std::string::npos) << res.error();
        EXPECT_EQ(srv.request_count(), 0u);
    }
}

TEST_F(PinningTest, ProductClientTrustsOnlyItsCompiledRoots) {
    // The test root is in no public list, so the process-wide client must refuse this server.
    TlsServer srv({pki().leaf, {pki().inter}});
    auto res = send(rt_, tls::client(), srv.url("/x"));
    ASSERT_FALSE(res.ok());
    EXPECT_NE(res.error().find("certificate"), std::string::npos) << res.error();
    EXPECT_EQ(srv.request_count(), 0u);

    std::size_t parsed = 0;
    ASSERT_TRUE(tls::build_root_store(tls::compiled_roots_pem(), &parsed).has_value());
    EXPECT_EQ(parsed, tls::compiled_roots_count());
    EXPECT_GT(parsed, 100u);
}

TEST(ProductConfig, PinsTheMakersThreeHostsWithTwoPins) {
    auto c = tls::product_config();
    EXPECT_EQ(c.pinned_hosts,
              (std::vector<std::string>{std::string(tls::maker_stream_host()), std::string(tls::maker_api_host()),
                                        std::string(tls::maker_web_host())}));
    for (const auto& h : c.pinned_hosts) EXPECT_FALSE(h.empty());
    ASSERT_EQ(c.pins.size(), 2u);
    for (const auto& p : c.pins) EXPECT_EQ(p.size(), 44u) << p;
    EXPECT_EQ(c.connect_timeout, std::chrono::seconds(10));
    EXPECT_EQ(c.request_timeout, std::chrono::seconds(30));
    EXPECT_EQ(c.anchors_pem, tls::compiled_roots_pem());
}

TEST_F(PinningTest, ReusesTheTlsConnectionFromThePool) {
    TlsServer srv({pki().leaf, {pki().inter}});
    auto c = make(srv, {test::openssl_spki_pin(pki().leaf)});
    for (int i = 0; i < 3; ++i) {
        auto res = send(rt_, *c, srv.url_for(kPinnedHost, "/r"));
        ASSERT_TRUE(res.ok()) << res.error();
    }
    EXPECT_EQ(srv.handshakes(), 1u);
}

TEST_F(PinningTest, RefusesRenegotiationOnAReusedConnection) {
    // A renegotiated handshake would be verified on behalf of the request that opened the connection,
    // which has ended by then.
    test::TlsServerOptions opts;
    opts.tls12_only = true;
    opts.renegotiate_before_answer = 2;
    TlsServer srv({pki().leaf, {pki().inter}}, opts);
    auto c = make(srv, {test::openssl_spki_pin(pki().leaf)});
    for (const char* path : {"/1", "/2", "/3"}) {
        SCOPED_TRACE(path);
        auto res = send(rt_, *c, srv.url_for(kPinnedHost, path));
        ASSERT_TRUE(res.ok()) << res.error();
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_EQ(srv.renegotiations(), 0u);
}

TEST(PinnedHostMatch, IsExactAndCaseInsensitiveForAsciiOnly) {
    tls::PinningVerifier v(nullptr, {"api.pinned.test"}, {});
    EXPECT_TRUE(v.is_pinned_host("api.pinned.test"));
    EXPECT_TRUE(v.is_pinned_host("API.Pinned.TEST"));
    EXPECT_FALSE(v.is_pinned_host("api.pinned.test."));
    EXPECT_FALSE(v.is_pinned_host("x.api.pinned.test"));
    EXPECT_FALSE(v.is_pinned_host("api.pinned.tes"));
    EXPECT_TRUE(tls::is_ip_address("127.0.0.1"));
    EXPECT_TRUE(tls::is_ip_address("[::1]"));
    EXPECT_FALSE(tls::is_ip_address("api.pinned.test"));
}

}  // namespace
}  // namespace quindarex
