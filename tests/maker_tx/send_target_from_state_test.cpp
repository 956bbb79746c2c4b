/*
 * Checks how the settings choose where a transaction is sent: the endpoint, label and extra
 * headers of each mode, and the refusal of an unfit RPC URL or Astralane region. Both tests change
 * one config object from case to case, so a field keeps its last value until it is set again.
 */
#include "maker_tx/send_target_from_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quindarex_sdk::tx {
namespace {

TEST(SendTarget, ComesFromTheSettings) {
    quindarex::AppConfig c;
    struct Case {
        std::string mode, rpc_url;
        std::optional<std::string> key;
        std::string region, endpoint, label;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    // An empty RPC URL selects the default one. Modes are matched by exact case, so "RPC" is not
    // "rpc" and falls through to the Helius sender, ignoring its URL. Astralane without a key
    // still sends the x-api-key header, with an empty value.
    const Case cases[] = {
        {"rpc", "", {}, "default", QUINDAREX_DEFAULT_RPC_URL, "rpc", {}},
        {"rpc", "http://127.0.0.1:8899/rpc", {}, "default", "http://127.0.0.1:8899/rpc", "rpc", {}},
        {"RPC",
         "https://x",
         {},
         "default",
         std::string("https://") + QUINDAREX_HELIUS_SENDER_HOST + "/fast",
         "helius sender",
         {}},
        {"helius_sender",
         "",
         {},
         "default",
         std::string("https://") + QUINDAREX_HELIUS_SENDER_HOST + "/fast",
         "helius sender",
         {}},
        {"astralane",
         "",
         {},
         "default",
         std::string("https://default.") + QUINDAREX_ASTRALANE_HOST + "/iris",
         "astralane",
         {{"x-api-key", ""}}},
        {"astralane",
         "",
         "k-123",
         "ny",
         std::string("https://ny.") + QUINDAREX_ASTRALANE_HOST + "/iris",
         "astralane",
         {{"x-api-key", "k-123"}}},
    };
    // All four settings are written for every case, so nothing carries over from the one before.
    for (const auto& t : cases) {
        c.send_mode = t.mode;
        c.rpc_url = t.rpc_url;
        c.astralane_api_key = t.key;
        c.astralane_region = t.region;
        auto target = send_target_from_state(c);
        ASSERT_TRUE(target.ok()) << t.mode << ": " << target.error();
        EXPECT_EQ(target->endpoint(), t.endpoint) << t.mode;
        EXPECT_EQ(target->label(), t.label) << t.mode;
        EXPECT_EQ(target->extra_headers(), t.headers) << t.mode;
    }
    // The RPC target takes its URL through the one RPC URL rule; the fast senders do not use the setting.
    c.send_mode = "rpc";
    for (const char* refused : {" http://node.example:8899 ", "http://node.example:8899", "http://0x7f000001:18545/"}) {
        c.rpc_url = refused;
        auto target = send_target_from_state(c);
        ASSERT_FALSE(target.ok()) << refused;
        EXPECT_EQ(target.error(), "RPC URL must use HTTPS") << refused;
    }
    // rpc_url still holds the last refused value here, so success shows that this mode does not
    // look at it.
    c.send_mode = "helius_sender";
    EXPECT_TRUE(send_target_from_state(c).ok());
}

// The region becomes the first label of the gateway's host name, which receives the key and the transaction.
TEST(SendTarget, AnAstralaneRegionIsOneDnsLabelAndNothingElse) {
    quindarex::AppConfig c;
    c.send_mode = "astralane";
    c.astralane_api_key = "k";
    // 63 characters is the longest label DNS allows, and the refused list has the same string with
    // 64. Capitals and inner hyphens pass.
    const std::string accepted[] = {"fr", "ny", "default", "eu-west-1", "A9", std::string(63, 'a')};
    for (const auto& region : accepted) {
        c.astralane_region = region;
        auto target = send_target_from_state(c);
        ASSERT_TRUE(target.ok()) << region << ": " << target.error();
        EXPECT_EQ(target->endpoint(), "https://" + region + "." + QUINDAREX_ASTRALANE_HOST + "/iris");
    }
    // An empty region is refused and not replaced by a default. The length given with "f\0r" keeps
    // the zero byte in the string, which would otherwise end at "f". The last entry ends in a
    // two-byte UTF-8 letter, which is not an ASCII one.
    const std::string refused[] = {"127.0.0.1:18546/#",
                                   "evil.example",
                                   "evil.example/",
                                   "user@evil",
                                   "fr?",
                                   "",
                                   "-fr",
                                   "fr-",
                                   "f r",
                                   "fr\n",
                                   std::string(64, 'a'),
                                   std::string("f\0r", 3),
                                   "fr\xc3\xa9"};
    for (const auto& region : refused) {
        c.astralane_region = region;
        auto target = send_target_from_state(c);
        ASSERT_FALSE(target.ok()) << region;
        EXPECT_EQ(target.error(), "Astralane region must be a single name of letters, digits and hyphens") << region;
    }
    // Called directly with no region, the target uses "fr". The settings value "default" is
    // different: it is used as a label of its own, as in the table above.
    EXPECT_EQ(SendTarget::astralane("k", std::nullopt).endpoint(),
              std::string("https://fr.") + QUINDAREX_ASTRALANE_HOST + "/iris");
}

}  // namespace
}  // namespace quindarex_sdk::tx
