/*
 * Drives the trade commands through a separate host process, with its maker API and RPC endpoint
 * replaced by loopback servers. A test sends commands with host.call, which yields an object
 * holding ok or err, then looks at what the two servers received. Settings reach the host through
 * save_config, so configure has to run before any command that needs the API key. Where key order
 * or number form matters, the raw answer text is compared, since parsing into nlohmann's json
 * would sort the keys and hide a difference.
 */
#include <gtest/gtest.h>

#include "core/secret/keypair.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using nlohmann::json;
namespace tx = quindarex_sdk::tx;

// The private key is dropped at once, so the host cannot have this wallet unlocked.
tx::Address random_address() { return tx::Address::from(Keypair::generate().pubkey()); }

// The host with a loopback maker API and JSON-RPC endpoint; the settings hold no API key until configure().
class TradeHost : public ::testing::Test {
protected:
    // home and the API server come before host because the host's environment is built from their
    // paths and URL. Being last, the host is also destroyed before the servers it talks to.
    test::TempHome home;
    test::HttpServer api;
    test::FakeRpc rpc;
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                "QUINDAREX_API_BASE=" + api.url()}};

    void configure(const std::optional<std::string>& wallet, const std::string& send_mode = "rpc") {
        // Starts from the current settings and changes a few, so the rest is saved back as it was.
        json cfg = host.call("get_config")["ok"];
        cfg["api_key"] = "test-key";
        cfg["rpc_url"] = rpc.url();
        cfg["send_mode"] = send_mode;
        // Differs from the default of 1000000, so the request bodies show that the saved value is
        // used.
        cfg["tip_lamports"] = 5000;
        cfg["wallet_pubkeys"] = wallet ? json::array({*wallet}) : json::array();
        // A failed ASSERT leaves configure but not the calling test, which carries on and fails at
        // its next check.
        ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    }
    // Returns the new wallet's address. The wallet can sign right away, with no separate unlock,
    // but a test still has to pass it to configure for quick_buy to pick it.
    std::string new_wallet() {
        return host.call("generate_wallet", {{"passphrase", "correct horse"}})["ok"].get<std::string>();
    }
    std::string err_of(const std::string& cmd, const json& args) {
        auto a = host.call(cmd, args);
        // A success is turned into a text holding the whole answer, so a comparison with an
        // expected error fails and shows what came back.
        return a.contains("err") ? a["err"].get<std::string>() : "(answered " + a.dump() + ")";
    }
    // Answers every maker call on that path with an unsigned transaction for the wallet.
    void serve_tx(const std::string& path, const tx::Address& wallet) {
        const std::string tx_b64 = test::unsigned_tx_b64(wallet, random_address());
        // Any other path gets a 404, so a command that calls the wrong one fails visibly.
        api.set_handler([path, tx_b64](const test::RecordedRequest& r) {
            if (r.target == path) return test::ScriptedResponse::json(json{{"tx", tx_b64}}.dump());
            return test::ScriptedResponse::json(R"({"error":"unexpected"})", 404);
        });
    }
};

TEST_F(TradeHost, QuickBuySignsTheMakersTransactionAndAnswersItsSignature) {
    const json buy_args = {{"mint", "MintQ"}, {"amount", 1}, {"input", "SOL"}, {"slippageBps", 250}};
    // The same call is repeated as the settings fill up: first the key is missing, then the
    // wallet. Neither attempt reaches the API.
    EXPECT_EQ(err_of("quick_buy", buy_args), "API key not configured");
    configure(std::nullopt);
    EXPECT_EQ(err_of("quick_buy", buy_args), "No wallet configured");
    EXPECT_EQ(api.request_count(), 0u);

    const std::string wallet = new_wallet();
    configure(wallet);
    const auto wallet_key = *tx::Address::from_base58(wallet);
    serve_tx("/v1/buy", wallet_key);

    auto answer = host.call("quick_buy", buy_args);
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    ASSERT_EQ(api.request_count(), 1u);
    const auto req = api.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.header("x-api-key"), "test-key");
    // The whole number 1 from the arguments goes out as 1.0, the slippage comes from the arguments
    // and the tip from the settings.
    EXPECT_EQ(req.body, R"({"amount":1.0,"input":"SOL","mint":"MintQ","send_mode":"rpc","slippage_bps":250,)"
                        R"("tip_lamports":5000,"user_pubkey":")" +
                            wallet + R"("})");
    auto sent = rpc.submitted();
    ASSERT_EQ(sent.size(), 1u);
    // The served transaction was unsigned, so this signature was made by the host with the
    // generated wallet.
    EXPECT_TRUE(test::signature_verifies(sent[0], 0, wallet_key));
    EXPECT_EQ(answer["ok"], json({{"signature", sent[0].signatures[0].to_base58()}}));
}

TEST_F(TradeHost, TradeArgumentsAndPositionsAreCheckedBeforeTheApiIsCalled) {
    configure(random_address().to_base58());
    struct Case {
        const char* cmd;
        json args;
        std::string expected_prefix;
    };
    // The host has no positions, so the first two cases also show that the percentage is judged
    // before the position is looked up. The last four fall in two groups: an id that is not found,
    // and arguments refused while they are being read, such as -5 for pct or 70000 for
    // slippageBps.
    const Case cases[] = {
        {"partial_sell", {{"positionId", 1}, {"pct", 0}}, "Sell percentage must be between 1 and 100"},
        {"partial_sell", {{"positionId", 1}, {"pct", 101}}, "Sell percentage must be between 1 and 100"},
        {"partial_sell", {{"positionId", 99}, {"pct", 50}}, "Position not found"},
        {"buy_more", {{"positionId", 99}, {"amountUnits", 1000}}, "Position not found"},
        {"partial_sell", {{"positionId", 1}, {"pct", -5}}, "invalid args `pct` for command `partial_sell`"},
        {"buy_more", {{"positionId", 1.5}, {"amountUnits", 1}}, "invalid args `positionId` for command `buy_more`"},
        {"quick_buy",
         {{"mint", "M"}, {"amount", 1}, {"input", "SOL"}, {"slippageBps", 70000}},
         "invalid args `slippageBps` for command `quick_buy`"},
    };
    for (const auto& c : cases) {
        // rfind with start 0 matches at the beginning or not at all, so this tests for a prefix;
        // text may follow it.
        EXPECT_EQ(err_of(c.cmd, c.args).rfind(c.expected_prefix, 0), 0u) << c.cmd << " " << c.args.dump();
    }
    EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(TradeHost, SwapQuotePassesJsonThroughAndLogsAFailedQuote) {
    // The amount is the largest 64-bit value and must reach the API with all its digits.
    const json quote_args = {
        {"inputMint", "In"}, {"outputMint", "Out"}, {"amount", 18446744073709551615ull}, {"slippageBps", 50}};
    EXPECT_EQ(err_of("get_swap_quote", quote_args), "API key not configured");
    EXPECT_EQ(err_of("execute_swap", {{"fromPubkey", "W"}, {"quoteResponse", json::object()}}),
              "API key not configured");
    EXPECT_EQ(api.request_count(), 0u);
    configure(std::nullopt);

    api.push(test::ScriptedResponse::json(R"({"z":1,"a":{"y":2,"b":[{"d":1,"c":2}]}})"));
    auto quote = host.wait_answer_text(host.send("get_swap_quote", quote_args));
    ASSERT_TRUE(quote);
    // The quote is not reduced to known fields: unknown members pass through, with keys sorted at
    // each level, while the array keeps its order.
    EXPECT_NE(quote->find(R"("ok":{"a":{"b":[{"c":2,"d":1}],"y":2},"z":1})"), std::string::npos) << *quote;
    auto req = api.requests().at(0);
    EXPECT_EQ(req.target, "/v1/swap/quote");
    EXPECT_EQ(req.header("x-api-key"), "test-key");
    EXPECT_EQ(req.body, R"({"amount":18446744073709551615,"input_mint":"In","output_mint":"Out","slippage_bps":50})");

    // Numbers keep their kind and are written back in the usual float form.
    api.push(test::ScriptedResponse::json(R"({"r":25.0,"q":1e-7,"p":0.5,"n":-3,"u":18446744073709551615})"));
    auto numbers = host.wait_answer_text(host.send("get_swap_quote", quote_args));
    ASSERT_TRUE(numbers);
    EXPECT_NE(numbers->find(R"("ok":{"n":-3,"p":0.5,"q":1e-7,"r":25.0,"u":18446744073709551615})"), std::string::npos)
        << *numbers;

    // A quote need not be an object; any valid JSON value is handed on. Text that is not JSON is
    // an error even with status 200.
    api.push(test::ScriptedResponse::json(R"("just text")"));
    EXPECT_EQ(host.call("get_swap_quote", quote_args)["ok"], "just text");
    api.push(test::ScriptedResponse::text("<html>", 200));
    EXPECT_EQ(err_of("get_swap_quote", quote_args).rfind("Parse quote response: ", 0), 0u);

    // The caller is told the detail without the status. An empty body has no detail to give and
    // gets a placeholder.
    api.push(test::ScriptedResponse::text("", 502));
    EXPECT_EQ(err_of("get_swap_quote", quote_args), "Quote failed: (no details)");
    api.push(test::ScriptedResponse::json(R"({"error":"no route"})", 599));
    EXPECT_EQ(err_of("get_swap_quote", quote_args), "Quote failed: no route");
    auto log = host.call("get_error_log")["ok"];
    std::vector<std::string> api_messages;
    for (const auto& e : log) {
        // Entries from other sources are skipped, since the log may hold some that this test is
        // not about.
        if (e["source"] != "api") continue;
        api_messages.push_back(e["message"]);
        EXPECT_TRUE(!e.contains("code") || e["code"].is_null()) << e.dump();
    }
    // Two entries for all the failures above: the logged message adds the status, and neither the
    // missing key nor the unparsable answer is logged under this source.
    EXPECT_EQ(api_messages, (std::vector<std::string>{"Quote failed (502 Bad Gateway): (no details)",
                                                      "Quote failed (599 <unknown status code>): no route"}));
}

TEST_F(TradeHost, ExecuteSwapAlwaysSubmitsToTheRpcEndpoint) {
    const std::string wallet = new_wallet();
    // The send mode is set to something other than rpc on purpose; the transaction must still
    // arrive at the RPC endpoint.
    configure(wallet, "helius_sender");
    const auto wallet_key = *tx::Address::from_base58(wallet);
    serve_tx("/v1/swap/swap", wallet_key);
    const json quote = json::parse(R"({"routePlan":[{"pct":100}],"inAmount":"5"})");
    auto answer = host.call("execute_swap", {{"fromPubkey", wallet}, {"quoteResponse", quote}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    ASSERT_EQ(api.request_count(), 1u);
    // The quote is passed back nested and with sorted keys. Unlike the trade bodies, this one
    // carries no send mode, tip or slippage.
    EXPECT_EQ(api.requests()[0].body,
              R"({"quote_response":{"inAmount":"5","routePlan":[{"pct":100}]},"user_pubkey":")" + wallet + R"("})");
    auto sent = rpc.submitted();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(test::signature_verifies(sent[0], 0, wallet_key));
    EXPECT_EQ(answer["ok"]["signature"], sent[0].signatures[0].to_base58());

    // A wallet that is not unlocked still has the API build the swap, then fails.
    const std::string stranger = random_address().to_base58();
    // The transaction is now built for the unknown wallet, so the failure comes from the missing
    // key and not from a mismatch between wallet and transaction.
    serve_tx("/v1/swap/swap", *tx::Address::from_base58(stranger));
    EXPECT_EQ(err_of("execute_swap", {{"fromPubkey", stranger}, {"quoteResponse", nullptr}}), "Wallet not unlocked");
    EXPECT_EQ(api.request_count(), 2u);
    // A null quote is sent on as null and not refused.
    EXPECT_EQ(api.requests()[1].body, R"({"quote_response":null,"user_pubkey":")" + stranger + R"("})");
}

TEST_F(TradeHost, TokenSearchSendsTheKeyOnlyWhenSetAndAnswersEmptyOnFailure) {
    api.push(test::ScriptedResponse::json(
        R"([{"address":"A1","symbol":"S","name":"N","decimals":9,"logoURI":"https://x/l.png","tags":["t"]}])"));
    // No settings have been saved yet, and the search works without a key.
    auto text = host.wait_answer_text(host.send("search_tokens", {{"query", "bonk cat&dog"}}));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("ok":[{"address":"A1","name":"N","symbol":"S","decimals":9,"logoURI":"https://x/l.png"}])"),
              std::string::npos)
        << *text;
    auto first = api.requests().at(0);
    EXPECT_EQ(first.method, "GET");
    // In the query a space becomes + and & becomes %26; a bare & would start a new parameter.
    EXPECT_EQ(first.target, "/v1/swap/tokens?query=bonk+cat%26dog");
    EXPECT_FALSE(first.header("x-api-key"));

    configure(std::nullopt);
    api.push(test::ScriptedResponse::json(R"({"error":"unauthorized"})", 401));
    // A refused search answers with an empty list and not an error, and an empty query is still
    // sent.
    EXPECT_EQ(host.call("search_tokens", {{"query", ""}})["ok"], json::array());
    auto second = api.requests().at(1);
    EXPECT_EQ(second.target, "/v1/swap/tokens?query=");
    EXPECT_EQ(second.header("x-api-key"), "test-key");
    // An entry that cannot be read is left out alone; one without a picture keeps its place, its picture null.
    api.push(test::ScriptedResponse::json(R"([{"address":"A1","logoURI":null},{"address":"A2","decimals":256}])"));
    EXPECT_EQ(host.call("search_tokens", {{"query", "x"}})["ok"],
              json::parse(R"([{"address":"A1","name":"","symbol":"","decimals":0,"logoURI":null}])"));
    api.push(test::ScriptedResponse::json(R"({"address":"A1"})"));
    EXPECT_EQ(host.call("search_tokens", {{"query", "x"}})["ok"], json::array());
    const json log = host.call("get_error_log")["ok"];
    // Failed quotes are logged under the source "api", but neither the 401 nor the unreadable
    // entries of a search are.
    for (const auto& e : log) {
        EXPECT_NE(e["source"], "api") << e.dump();
    }
}

// Uses no fixture, because the fixture would point the host at a server that answers.
TEST(TradeHostUnreachableApi, TransportFailuresNameTheirCommand) {
    test::TempHome home;
    // Nothing listens on port 1 of the loopback interface.
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                "QUINDAREX_API_BASE=http://127.0.0.1:1"}};
    json cfg = host.call("get_config")["ok"];
    cfg["api_key"] = "k";
    // The key is needed to get the quote past its first check and on to the connection attempt.
    ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    auto quote =
        host.call("get_swap_quote", {{"inputMint", "I"}, {"outputMint", "O"}, {"amount", 1}, {"slippageBps", 1}});
    EXPECT_EQ(quote["err"].get<std::string>().rfind("Quote request failed: ", 0), 0u) << quote.dump();
    // Here the search does report an error: the empty list stands for an answer that was refused
    // or unreadable, not for a request that got no answer.
    auto search = host.call("search_tokens", {{"query", "x"}});
    EXPECT_EQ(search["err"].get<std::string>().rfind("Token search failed: ", 0), 0u) << search.dump();
    const json log = host.call("get_error_log")["ok"];
    // A failed connection is not logged under "api" either, unlike a quote that came back with an
    // error status.
    for (const auto& e : log) {
        EXPECT_NE(e["source"], "api") << e.dump();
    }
}

}  // namespace
}  // namespace quindarex
