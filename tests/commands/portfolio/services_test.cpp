/*
 * Runs the token metadata and SOL rate commands through a real headless host process, with
 * loopback fakes supplying the answers. Each test calls start() before any command, since that is
 * what creates the host, then scripts a fake and checks the answer and often the number of
 * requests. The two commands treat failure differently: metadata answers with an error text, the
 * rate with 0.0.
 */
#include "tests/commands/portfolio/market_host.hpp"

namespace quindarex::test {
namespace {

using nlohmann::json;

// The Jupiter list's own cap, larger than the client's default.
constexpr std::size_t kTokenListCap = std::size_t{32} << 20;

using Metadata = MarketHost;

// The result is the list filtered by the wanted mints, not a lookup per mint. Both entries for A
// are answered, B appears once though asked for twice, and "a" and "C " match nothing because case
// and spaces count.
TEST_F(Metadata, AnswersTheListsEntriesForTheMintsInListOrder) {
    start();
    jupiter.set_handler([](const RecordedRequest&) {
        return ScriptedResponse::json(R"([
            {"address":"A","name":"Alpha","symbol":"AL","decimals":6,"logoURI":"https://a.png","tags":["x"]},
            {"address":"C","name":"Gamma","symbol":"C","decimals":0},
            {"address":"B","name":"Beta","symbol":"BE","decimals":255,"logoURI":null},
            {"address":"A","name":"Alpha2","symbol":"A2","decimals":9}])");
    });
    auto text = ok_text("get_token_metadata", {{"mints", {"B", "A", "B", "a", "C "}}});
    EXPECT_EQ(text, R"([{"mint":"A","name":"Alpha","symbol":"AL","decimals":6,"logo_uri":"https://a.png"},)"
                    R"({"mint":"B","name":"Beta","symbol":"BE","decimals":255,"logo_uri":null},)"
                    R"({"mint":"A","name":"Alpha2","symbol":"A2","decimals":9,"logo_uri":null}])");
    ASSERT_EQ(jupiter.request_count(), 1u);
    EXPECT_EQ(jupiter.requests()[0].target, "/tokens?tags=verified,community");

    EXPECT_EQ(call("get_token_metadata", {{"mints", json::array()}})["ok"], json::array());
    EXPECT_EQ(call("get_token_metadata", {{"mints", {"Z"}}})["ok"], json::array());
    // Three commands make two requests: an empty list of mints is answered without asking, while
    // asking for "Z" fetches the list again.
    EXPECT_EQ(jupiter.request_count(), 2u);
}

TEST_F(Metadata, EveryFailureIsAnError) {
    start();
    // The body is a valid list, so only the 503 status can cause the error.
    jupiter.push(ScriptedResponse::json(R"([{"address":"A","name":"n","symbol":"s","decimals":1}])", 503));
    EXPECT_EQ(call("get_token_metadata", {{"mints", {"A"}}})["err"], "Failed to fetch Jupiter token list");
    // Decimals must be an integer from 0 to 255, which refuses 256, -1 and 6.0. The mint asked for
    // is "Z", so a faulty entry fails the command even when it was not wanted.
    const char* malformed[] = {
        R"([{"address":"A","symbol":"s","decimals":1}])",
        R"([{"address":"A","name":"n","symbol":"s","decimals":256}])",
        R"([{"address":"A","name":"n","symbol":"s","decimals":-1}])",
        R"([{"address":"A","name":"n","symbol":"s","decimals":6.0}])",
        R"([{"address":"A","name":"n","name":"m","symbol":"s","decimals":1}])",
        R"({"tokens":[]})",
        "not json",
    };
    for (const char* body : malformed) {
        jupiter.push(ScriptedResponse::json(body));
        auto a = call("get_token_metadata", {{"mints", {"Z"}}});
        ASSERT_TRUE(a.contains("err")) << body;
        EXPECT_EQ(a["err"].get<std::string>().rfind("Parse Jupiter token list: ", 0), 0u) << a.dump();
    }

    // Well above the default cap but within the list's own: answered.
    jupiter.push(ScriptedResponse::json("[" + std::string(kDefaultBodyCap + 1024, ' ') +
                                        R"({"address":"A","name":"n","symbol":"s","decimals":1}])"));
    EXPECT_EQ(call("get_token_metadata", {{"mints", {"A"}}})["ok"].size(), 1u);

    // The two brackets around the spaces take the body just over the list's cap. The answer is
    // kept here and checked at the end, after the refused connection has been tried.
    jupiter.push(ScriptedResponse::json("[" + std::string(kTokenListCap, ' ') + "]"));
    auto big = call("get_token_metadata", {{"mints", {"A"}}});

    // The endpoints are handed over when the process starts, so reaching another URL takes a new
    // host.
    host.reset();
    start({{"jupiter", refused_url()}});
    auto refused = call("get_token_metadata", {{"mints", {"A"}}});
    EXPECT_EQ(refused["err"].get<std::string>().rfind("Jupiter token list failed: ", 0), 0u) << refused.dump();

    ASSERT_FALSE(big.contains("ok")) << "an answer over the cap was accepted";
    EXPECT_EQ(big["err"].get<std::string>().rfind("Jupiter token list failed: ", 0), 0u) << big.dump();
}

using SolRate = MarketHost;

TEST_F(SolRate, ASecondCallWithinTheFreshPeriodMakesNoRequest) {
    start();
    coingecko.push(ScriptedResponse::json(R"({"solana":{"usd":150}})"));
    auto id = host->send("get_sol_usd_rate");
    // Compares the raw text to show that the integer 150 is answered as the double 150.0.
    EXPECT_EQ(host->wait_answer_text(id), R"({"id":)" + std::to_string(id) + R"(,"ok":150.0})");
    EXPECT_EQ(call("get_sol_usd_rate")["ok"], 150.0);
    ASSERT_EQ(coingecko.request_count(), 1u);
    EXPECT_EQ(coingecko.requests()[0].target, "/api/v3/simple/price?ids=solana&vs_currencies=usd");
}

// A failed fetch is not remembered as a fresh rate: the three failures make three requests.
TEST_F(SolRate, NoPriceAnswersZero) {
    start();
    const ScriptedResponse failures[] = {
        ScriptedResponse::json(R"({"error":"throttled"})", 429),
        ScriptedResponse::json(R"({"solana":{"usd":"150"}})"),
        ScriptedResponse::text("<html>"),
    };
    for (const auto& f : failures) {
        coingecko.push(f);
        auto id = host->send("get_sol_usd_rate");
        EXPECT_EQ(host->wait_answer_text(id), R"({"id":)" + std::to_string(id) + R"(,"ok":0.0})") << f.body;
    }
    EXPECT_EQ(coingecko.request_count(), 3u);

    // The valid price comes first in the body, yet the answer must still be 0.0, since a body over
    // the cap is refused as a whole.
    coingecko.push(ScriptedResponse::json(padded_object(R"("solana":{"usd":150})", kDefaultBodyCap)));
    auto big = call("get_sol_usd_rate");

    host.reset();
    start({{"coingecko", refused_url()}});
    EXPECT_EQ(call("get_sol_usd_rate")["ok"], 0.0);

    EXPECT_EQ(big["ok"], 0.0);
}

}  // namespace
}  // namespace quindarex::test
