/*
 * Connects clients over TLS to a fake stream server and checks which combinations of pins, trust
 * anchor and host name are accepted. A pin only narrows what ordinary certificate verification
 * allows: the chain and the name are judged as well. Each test builds its identity before the fake
 * that points to it, then connects and compares the outcome or the error text.
 */
#include "tls/pinning.hpp"

#include <gtest/gtest.h>

#include "sdk/stream/stream_client.hpp"
#include "tests/sdk/stream/fixture.hpp"

namespace quindarex::test {
namespace {

using quindarex_sdk::stream::StreamClient;

// Passes the pin list on even when it is empty, which differs from never setting one: an empty
// list fails the pin check, while a client without a list falls back to the standard check. With
// `trust_root` false the test root is no anchor, so the chain cannot verify.
Result<quindarex_sdk::stream::StreamConnection> connect_with(Runtime& rt, const FakeStreamServer& fake,
                                                             const std::string& host, std::vector<std::string> pins,
                                                             bool trust_root = true) {
    auto client = StreamClient("k").with_endpoint_override(fake.url(host)).with_spki_pins(std::move(pins));
    if (trust_root) client = std::move(client).with_extra_anchors(stream_chain().root.cert_pem);
    return connect_now(rt.executor(), client);
}

TEST(StreamPinning, AcceptsAPinnedLeafOrIntermediateOverAVerifiedChain) {
    Runtime rt(2);
    TlsIdentity identity = stream_chain().identity();
    FakeStreamServer fake(&identity);
    const auto& chain = stream_chain();
    struct Case {
        const char* name;
        std::string host;
        std::vector<std::string> pins;
    };
    // One matching pin is enough and need not come first: the localhost case has the leaf's pin
    // second. It may also belong to the intermediate instead of the leaf.
    const std::vector<Case> cases = {
        {"leaf by address", "127.0.0.1", {openssl_spki_pin(chain.leaf)}},
        {"leaf by name", "localhost", {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", openssl_spki_pin(chain.leaf)}},
        {"intermediate", "127.0.0.1", {openssl_spki_pin(chain.inter)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto conn = connect_with(rt, fake, c.host, c.pins);
        EXPECT_TRUE(conn.ok()) << conn.error();
    }
}

TEST(StreamPinning, RefusesAnUnpinnedKeyAnUntrustedChainAndAWrongName) {
    Runtime rt(2);
    const auto& chain = stream_chain();
    TlsIdentity identity = chain.identity();
    FakeStreamServer fake(&identity);
    std::string leaf_pin = openssl_spki_pin(chain.leaf);
    // Cuts the last character off the right pin, so a comparison that tolerates the shorter text
    // would accept it below.
    std::string unpadded = leaf_pin.substr(0, leaf_pin.size() - 1);
    const std::string pin_text(tls::kPinningFailed);

    // The root is the trust anchor but is not among the certificates the server presents, and its
    // pin does not count.
    auto unpinned = connect_with(rt, fake, "127.0.0.1", {openssl_spki_pin(chain.root), unpadded});
    ASSERT_FALSE(unpinned.ok());
    EXPECT_EQ(unpinned.error(), "websocket error: TLS error: invalid peer certificate: " + pin_text);

    auto no_pins = connect_with(rt, fake, "127.0.0.1", {});
    ASSERT_FALSE(no_pins.ok());
    EXPECT_NE(no_pins.error().find(pin_text), std::string::npos);

    // The standard verdict comes first, even with the right pin.
    auto untrusted = connect_with(rt, fake, "127.0.0.1", {leaf_pin}, false);
    ASSERT_FALSE(untrusted.ok());
    EXPECT_EQ(untrusted.error(),
              "websocket error: TLS error: invalid peer certificate: unable to get local issuer certificate");

    // Signed by the pinned intermediate, so chain and pin both hold and only the name is wrong:
    // the certificate covers elsewhere.test and no IP address.
    TestCert elsewhere = make_cert(CertOptions::server("elsewhere", {"elsewhere.test"}), &chain.inter);
    TlsIdentity other{elsewhere, {chain.inter}};
    FakeStreamServer wrong_name(&other);
    auto by_name = connect_with(rt, wrong_name, "localhost", {openssl_spki_pin(chain.inter)});
    ASSERT_FALSE(by_name.ok());
    EXPECT_EQ(by_name.error(), "websocket error: TLS error: invalid peer certificate: hostname mismatch");
    auto by_address = connect_with(rt, wrong_name, "127.0.0.1", {openssl_spki_pin(chain.inter)});
    ASSERT_FALSE(by_address.ok());
    EXPECT_EQ(by_address.error(), "websocket error: TLS error: invalid peer certificate: IP address mismatch");
    // Both refusals came before a websocket upgrade was seen by the server.
    EXPECT_EQ(wrong_name.upgrades().size(), 0u);
}

TEST(StreamPinning, WithoutPinsTheStandardCheckStillApplies) {
    Runtime rt(2);
    TlsIdentity identity = stream_chain().identity();
    FakeStreamServer fake(&identity);
    auto trusted = connect_now(
        rt.executor(),
        StreamClient("k").with_endpoint_override(fake.url()).with_extra_anchors(stream_chain().root.cert_pem));
    EXPECT_TRUE(trusted.ok()) << trusted.error();
    auto untrusted = connect_now(rt.executor(), StreamClient("k").with_endpoint_override(fake.url()));
    ASSERT_FALSE(untrusted.ok());
    EXPECT_NE(untrusted.error().find("unable to get local issuer certificate"), std::string::npos);
}

}  // namespace
}  // namespace quindarex::test
