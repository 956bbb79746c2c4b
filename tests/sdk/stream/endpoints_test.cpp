/*
 * Builds stream clients from endpoint overrides and from none, and checks the endpoint, trust
 * anchor and pins they end up with. The override case makes a real connection to a local fake
 * server, so the CA file and the pin have to fit its certificate chain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/stream/stream_client_for.hpp"
#include "tests/sdk/stream/fixture.hpp"
#include "tests/support/temp_home.hpp"
#include "tls/maker_hosts.hpp"

namespace quindarex::test {
namespace {

TEST(StreamEndpoints, TheOverridesFileNamesTheFakeItsAnchorAndItsPins) {
    Runtime rt(2);
    TlsIdentity identity = stream_chain().identity();
    // The fake is given a pointer to identity, which is declared first and so outlives it.
    FakeStreamServer fake(&identity);
    // The process id keeps test processes running side by side out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("qx-stream-endpoints-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto ca = dir / "ca.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // client reads it.
    std::ofstream(ca) << stream_chain().root.cert_pem;
    // The CA file holds the root while the pin is taken from the intermediate certificate.
    std::string text = R"({"stream_url":")" + fake.url("localhost") + R"(","stream_ca_file":")" + ca.string() +
                       R"(","stream_pins":[")" + openssl_spki_pin(stream_chain().inter) + R"("]})";
    auto overrides = parse_endpoint_overrides(text);
    ASSERT_TRUE(overrides.ok()) << overrides.error();

    auto client = stream_client_for("k", *overrides);
    ASSERT_TRUE(client.ok()) << client.error();
    EXPECT_EQ(client->endpoint(), fake.url("localhost"));
    auto conn = connect_now(rt.executor(), *client);
    EXPECT_TRUE(conn.ok()) << conn.error();

    // Without overrides: the product endpoint and the built-in pins.
    auto product = stream_client_for("k", EndpointOverrides{});
    ASSERT_TRUE(product.ok());
    EXPECT_EQ(product->endpoint(), "wss://" + std::string(tls::maker_stream_host()) + "/v1/ws");
    EXPECT_EQ(product->spki_pins(), tls::maker_spki_pins());

    EndpointOverrides missing_ca;
    missing_ca.stream_ca_file = (dir / "absent.pem").string();
    // An unreadable CA file already fails here, when the client is built, and not at the first
    // connection.
    auto refused = stream_client_for("k", missing_ca);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Failed to read stream_ca_file: ")) << refused.error();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quindarex::test
