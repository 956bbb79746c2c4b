/*
 * Drives a headless host process through its wallet registration commands and checks its replies
 * together with the HTTP requests that reach a local server. The fixture creates and unlocks a
 * wallet, and a test calls configure() when it needs the API key, so the state without a key can
 * be tested first. Replies carry their result under "ok" or an error text under "err". Registering
 * needs an unlocked wallet because it sends a signed proof, while unregistering sends just the
 * public key. The last test builds its own host, pointed at a server that has already gone.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/encoding/base58.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using nlohmann::json;

// A host with one generated wallet and a loopback maker API; the settings hold no API key until configure().
class WalletRegistration : public ::testing::Test {
protected:
    test::TempHome home;
    test::HttpServer api;
    // Must stay declared after home and api: members are initialised in declaration order, and
    // this environment reads the path of one and the URL of the other. Destruction runs in
    // reverse, so the host goes before the server and the directory it was given.
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                "QUINDAREX_API_BASE=" + api.url()}};
    std::string wallet;

    // Leaves the wallet unlocked and its public key in wallet. A fatal assertion here keeps the
    // test body from running with an empty key.
    void SetUp() override {
        json generated = host.call("generate_wallet", {{"passphrase", "pass"}});
        ASSERT_TRUE(generated["ok"].is_string()) << generated.dump();
        wallet = generated["ok"].get<std::string>();
        ASSERT_EQ(host.call("unlock_wallet", {{"passphrase", "pass"}})["ok"]["unlocked"], json::array({wallet}));
    }
    // Changes one field in the full settings read from the host and saves them back, so the other
    // settings keep their values.
    void configure() {
        json cfg = host.call("get_config")["ok"];
        cfg["api_key"] = "reg-key";
        ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    }
};

// The signature of the proof verifies with the wallet's key over the message it carries.
void expect_valid_proof(const json& body, const std::string& wallet) {
    const std::string message = body["message"].get<std::string>();
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the last colon varies between runs and is not compared.
    EXPECT_EQ(message.rfind("quindarex-register:" + wallet + ":", 0), 0u) << message;
    auto sig = base58_decode(body["signature"].get<std::string>());
    auto pk = base58_decode(wallet);
    ASSERT_TRUE(sig && pk);
    // The verify call takes no signature length and reads 64 bytes, the size of an Ed25519
    // signature, so a shorter buffer has to be stopped here.
    ASSERT_EQ(sig->size(), 64u);
    EXPECT_EQ(crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                          message.size(), pk->data()),
              0);
}

TEST_F(WalletRegistration, RegisterSendsTheProofWithSortedKeysAndTheLabelOnlyWhenGiven) {
    configure();
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}})["ok"], nullptr);
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}, {"label", ""}})["ok"], nullptr);
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}, {"label", "Main \"one\""}})["ok"], nullptr);
    auto reqs = api.requests();
    // Fatal because the lines below index up to reqs[2].
    ASSERT_EQ(reqs.size(), 3u);
    for (const auto& r : reqs) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/v1/wallets/register");
        EXPECT_EQ(r.header("x-api-key"), "reg-key");
        expect_valid_proof(json::parse(r.body), wallet);
    }
    const json first = json::parse(reqs[0].body);
    // The message and signature differ from run to run, so the expected text borrows them from the
    // parsed body. Comparing raw text then fixes what parsing would hide: key order and the
    // absence of spaces.
    const std::string tail = R"("message":")" + first["message"].get<std::string>() + R"(","signature":")" +
                             first["signature"].get<std::string>() + R"(","wallet_pubkey":")" + wallet + "\"}";
    EXPECT_EQ(reqs[0].body, "{" + tail);
    // Made within the same second the proof is the same; the label leads the keys even when empty.
    const json second = json::parse(reqs[1].body);
    // If the clock ticked between the two calls, the messages differ and this comparison is
    // skipped. With equal messages the signatures must match too, since Ed25519 signing is
    // deterministic.
    if (second["message"] == first["message"]) {
        EXPECT_EQ(reqs[1].body, R"({"label":"",)" + tail);
        EXPECT_EQ(second["signature"], first["signature"]);
    }
    EXPECT_EQ(reqs[2].body.rfind(R"({"label":"Main \"one\"","message":")", 0), 0u) << reqs[2].body;
}

TEST_F(WalletRegistration, RegisterErrorsNameTheCause) {
    // The wallet is already unlocked, so the missing key is the sole reason for refusal.
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}})["err"], "API key not configured");
    configure();
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", "NotAWallet"}})["err"], "Wallet is locked or not found");
    // The scripted reply answers the next request. The error text in its body does not appear in
    // the result, which is built from the status code and its reason phrase.
    api.push(test::ScriptedResponse::json(R"({"error":"bad key"})", 401));
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}})["err"],
              "Wallet registration failed (401 Unauthorized)");
    // 599 has no standard reason phrase, which brings out the fallback wording.
    api.push(test::ScriptedResponse::json("{}", 599));
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}})["err"],
              "Wallet registration failed (599 <unknown status code>)");
    // Just the 401 and 599 calls reached the server; the refusals for the missing key and the
    // unknown wallet came before any request.
    EXPECT_EQ(api.request_count(), 2u);
    ASSERT_TRUE(host.call("lock_wallet").contains("ok"));
    EXPECT_EQ(host.call("register_wallet", {{"walletPubkey", wallet}})["err"], "Wallet is locked or not found");
    EXPECT_EQ(api.request_count(), 2u) << "a locked wallet sends nothing";
    // The wallet is still locked here, yet the missing argument is what gets reported. Only the
    // start of the text is compared.
    EXPECT_EQ(host.call("register_wallet", json::object())["err"].get<std::string>().rfind("invalid args", 0), 0u);
    // Neither command writes to the error log.
    EXPECT_EQ(host.call("get_error_log")["ok"], json::array());
}

TEST_F(WalletRegistration, UnregisterNeedsOnlyTheKeyAndLetsTheApiDecide) {
    EXPECT_EQ(host.call("unregister_wallet", {{"walletPubkey", wallet}})["err"], "API key not configured");
    configure();
    // Locking first shows that unregistering needs no signing key, unlike registering.
    ASSERT_TRUE(host.call("lock_wallet").contains("ok"));
    EXPECT_EQ(host.call("unregister_wallet", {{"walletPubkey", wallet}})["ok"], nullptr);
    api.push(test::ScriptedResponse::json(R"({"error":"unknown wallet"})", 409));
    // "Stranger" is not a wallet of this host but is still sent, and the server's 409 decides the
    // outcome.
    EXPECT_EQ(host.call("unregister_wallet", {{"walletPubkey", "Stranger"}})["err"],
              "Wallet unregistration failed (409 Conflict)");
    auto reqs = api.requests();
    // Two, not three: the call made without an API key sent nothing, so reqs[0] belongs to the
    // locked wallet.
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "DELETE");
    EXPECT_EQ(reqs[0].target, "/v1/wallets");
    EXPECT_EQ(reqs[0].header("x-api-key"), "reg-key");
    EXPECT_EQ(reqs[0].body, R"({"wallet_pubkey":")" + wallet + "\"}");
    EXPECT_EQ(reqs[1].body, R"({"wallet_pubkey":"Stranger"})");
}

TEST(WalletRegistrationTransport, UnreachableApiGivesTheTransportTexts) {
    test::TempHome home;
    std::string dead_base;
    {
        // The server lives only for this block. Its URL is kept after it is destroyed, which
        // leaves a well-formed address with nobody answering.
        test::HttpServer gone;
        dead_base = gone.url();
    }
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                "QUINDAREX_API_BASE=" + dead_base}};
    const std::string wallet = host.call("generate_wallet", {{"passphrase", "pass"}})["ok"].get<std::string>();
    ASSERT_TRUE(host.call("unlock_wallet", {{"passphrase", "pass"}}).contains("ok"));
    json cfg = host.call("get_config")["ok"];
    // Without a key the commands would stop at "API key not configured" and never try to connect.
    cfg["api_key"] = "k";
    ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    const std::string reg = host.call("register_wallet", {{"walletPubkey", wallet}})["err"].get<std::string>();
    const std::string unreg = host.call("unregister_wallet", {{"walletPubkey", wallet}})["err"].get<std::string>();
    // The rest of the text comes from the transport, so only the prefix is fixed; the size check
    // below requires that some detail follows it.
    EXPECT_EQ(reg.rfind("Failed to register wallet: ", 0), 0u) << reg;
    EXPECT_GT(reg.size(), std::string("Failed to register wallet: ").size());
    EXPECT_EQ(unreg.rfind("Failed to unregister wallet: ", 0), 0u) << unreg;
}

}  // namespace
}  // namespace quindarex
