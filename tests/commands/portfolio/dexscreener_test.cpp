/*
 * Checks the commands get_token_prices and search_tokens_dex from outside, with a scripted HTTP
 * fake named dex in the place of DexScreener. A test starts the host, scripts the fake with a
 * handler or with pushed answers, sends a command through call or ok_text, and then looks at both
 * the JSON answer and the requests the fake recorded. Request counts run on through a test, so
 * later expectations include the earlier calls. Prices and Search are two names for the same
 * fixture and differ just in the suite name they give. Helpers at the top build mint lists and
 * read a batch back out of a request path.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "tests/commands/portfolio/market_host.hpp"

namespace quindarex::test {
namespace {

using nlohmann::json;

// The mints of one price request, as the fake received them.
std::vector<std::string> batch_of(const RecordedRequest& r) {
    // A target outside the price path gives an empty list, so a handler that calls front() on the
    // result relies on receiving price requests. Nothing is percent-decoded here, which is enough
    // for names made of base58 characters.
    const std::string prefix = "/tokens/v1/solana/";
    std::vector<std::string> out;
    if (r.target.rfind(prefix, 0) != 0) return out;
    std::string rest = r.target.substr(prefix.size());
    std::size_t at = 0;
    while (true) {
        // At the last name comma is npos, and the oversized length makes substr run to the end of
        // the string. For "A,B" the first pass takes "A" and moves at to 2; the second takes "B"
        // and stops.
        auto comma = rest.find(',', at);
        out.push_back(rest.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// Answers each mint of a price request with one supported pair priced 1.
ScriptedResponse one_pair_per_mint(const RecordedRequest& r) {
    // Starting from an explicit array makes an empty batch dump as "[]"; a default json value
    // would dump as "null".
    json pairs = json::array();
    for (const auto& m : batch_of(r)) {
        // The price is a string on purpose: a numeric priceUsd makes the command drop the whole
        // batch, as the failed batch test below shows.
        pairs.push_back({{"dexId", "pumpfun"}, {"baseToken", {{"address", m}}}, {"priceUsd", "1"}});
    }
    return ScriptedResponse::json(pairs.dump());
}

// Mint-like names of base58 characters only ("0" is not one of them: it is written "o").
std::vector<std::string> mints(int n, const std::string& prefix = "M") {
    // Index 10 gives "M1o" and index 30 gives "M3o". As "o" stands in for one digit throughout,
    // names built with the same prefix stay distinct.
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string name = prefix + std::to_string(i);
        std::replace(name.begin(), name.end(), '0', 'o');
        out.push_back(std::move(name));
    }
    return out;
}

// Sorting takes the order of the answer out of the comparison, so the expected list has to be
// sorted as text in the same way.
std::vector<std::string> answered_mints(const json& answer) {
    std::vector<std::string> out;
    for (const auto& r : answer) out.push_back(r["mint"]);
    std::sort(out.begin(), out.end());
    return out;
}

using Prices = MarketHost;

// With 31 mints the first request carries 30 and the second just the last one, index 30, written
// "M3o".
TEST_F(Prices, AskInSequentialBatchesOf30WithEachMintPathEncoded) {
    start();
    dex.set_handler(one_pair_per_mint);
    auto list = mints(31);
    auto a = call("get_token_prices", {{"mints", list}});
    ASSERT_TRUE(a["ok"].is_array()) << a.dump();
    EXPECT_EQ(a["ok"].size(), 31u);
    auto reqs = dex.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(batch_of(reqs[0]), mints(30));
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[1].target, "/tokens/v1/solana/M3o");

    // An exact multiple of 30 must not produce an empty third request: 60 mints add two requests
    // to the earlier two, and the last of them starts at index 30.
    EXPECT_EQ(call("get_token_prices", {{"mints", mints(60)}})["ok"].size(), 60u);
    EXPECT_EQ(dex.request_count(), 4u);
    EXPECT_EQ(batch_of(dex.requests()[3]).front(), "M3o");

    // An empty list is a valid question with an empty answer, and it costs no request.
    EXPECT_EQ(call("get_token_prices", {{"mints", json::array()}})["ok"], json::array());
    EXPECT_EQ(dex.request_count(), 4u);
}

TEST_F(Prices, TheNextBatchIsAskedOnlyOnceThePreviousOneIsAnswered) {
    start();
    // Each answer is held back a while: a batch asked before the previous answer arrived shows as a short gap.
    auto arrivals = std::make_shared<std::vector<std::chrono::steady_clock::time_point>>();
    // The handler shares ownership of the list and the mutex, so both stay alive for as long as
    // the fake keeps the handler, even past the end of the test body.
    auto m = std::make_shared<std::mutex>();
    const auto hold = std::chrono::milliseconds(150);
    dex.set_handler([arrivals, m, hold](const RecordedRequest& r) {
        {
            // The arrival is noted before the delay begins, so in a sequential run two
            // neighbouring arrivals lie at least the full 150 ms apart. Batches sent together
            // would arrive almost at once.
            std::lock_guard lk(*m);
            arrivals->push_back(std::chrono::steady_clock::now());
        }
        ScriptedResponse res = one_pair_per_mint(r);
        res.delay = hold;
        return res;
    });
    EXPECT_EQ(call("get_token_prices", {{"mints", mints(90)}})["ok"].size(), 90u);
    std::lock_guard lk(*m);
    // Stops the test before the indexing below if 90 mints did not lead to exactly three requests.
    ASSERT_EQ(arrivals->size(), 3u);
    EXPECT_GE((*arrivals)[1] - (*arrivals)[0], hold);
    EXPECT_GE((*arrivals)[2] - (*arrivals)[1], hold);
}

TEST_F(Prices, PairsMergeAcrossBatchesByLiquidityAndSupportSticks) {
    start();
    // First batch: a supported pool with little liquidity; second batch: an unsupported one with more.
    dex.push(ScriptedResponse::json(R"([{"dexId":"meteora","labels":["DBC"],"baseToken":{"address":"T"},
        "priceUsd":"1.5","liquidity":{"usd":10},"pairAddress":"P1"},
        {"baseToken":{"address":"Other"},"priceUsd":"nan"}])"));
    // The two deeper pools of T tie at 1000, and the expected result is price 2 from P2, so on a
    // tie the pair seen first stays in the lead.
    dex.push(ScriptedResponse::json(R"([{"dexId":"raydium","labels":["AMM"],"baseToken":{"address":"T"},
        "priceUsd":"2","priceChange":{"h24":-3.5},"volume":{"h24":1200},"liquidity":{"usd":1000},"marketCap":5e6,
        "fdv":6e6,"pairAddress":"P2","info":{"imageUrl":"https://img/t.png"}},
        {"dexId":"pumpfun","baseToken":{"address":"T"},"priceUsd":"3","liquidity":{"usd":1000}}])"));
    // The 31 mints serve to force two requests, one for each pushed answer. Results are keyed by
    // the baseToken address in the answers, so T and Other appear although neither was asked for.
    auto text = ok_text("get_token_prices", {{"mints", mints(31)}});
    auto v = json::parse(text);
    ASSERT_EQ(v.size(), 2u) << text;
    // The raw text is compared because parsing into nlohmann::json sorts the keys and would hide
    // their order. It also pins the number form: 1200 comes back as 1200.0.
    EXPECT_NE(text.find(R"({"mint":"T","price_usd":2.0,"price_change_24h":-3.5,"volume_24h":1200.0,)"
                        R"("liquidity_usd":1000.0,"market_cap":5000000.0,"fdv":6000000.0,"dex_id":"raydium",)"
                        R"("labels":["AMM"],"pair_address":"P2","image_url":"https://img/t.png",)"
                        R"("quindarex_supported":true})"),
              std::string::npos)
        << text;
    // A "nan" price counts as a price but is written as null; an unpriced venue-less pair is not supported.
    EXPECT_NE(text.find(R"({"mint":"Other","price_usd":null,"price_change_24h":null,"volume_24h":null,)"
                        R"("liquidity_usd":null,"market_cap":null,"fdv":null,"dex_id":"","labels":[],)"
                        R"("pair_address":null,"image_url":null,"quindarex_supported":false})"),
              std::string::npos)
        << text;
}

TEST_F(Prices, AFailedBatchIsLeftOutWhileATransportFailureFailsTheCall) {
    start();
    dex.set_handler([](const RecordedRequest& r) {
        auto batch = batch_of(r);
        // "Bo" is the first name of the B list, index 0, so it identifies the second batch. The
        // first batch starts with "Ao" and falls through to the normal answer.
        if (batch.front() == "Bo") return ScriptedResponse::json(R"({"error":"limited"})", 429);
        if (batch.front() == "Co") {
            // One pair of a bad type spoils the whole batch.
            return ScriptedResponse::json(R"([{"baseToken":{"address":"Co"},"priceUsd":"1"},
                {"baseToken":{"address":"C1"},"priceUsd":1}])");
        }
        return one_pair_per_mint(r);
    });
    auto list = mints(30, "A");
    for (const auto& m : mints(30, "B")) list.push_back(m);
    for (const auto& m : mints(30, "C")) list.push_back(m);
    auto a = call("get_token_prices", {{"mints", list}});
    ASSERT_TRUE(a["ok"].is_array()) << a.dump();
    // Just the A mints remain: B was answered with 429, and C is dropped whole, including its
    // well-formed first pair. Three requests in total also mean that the 429 was not retried.
    EXPECT_EQ(answered_mints(a["ok"]), [] {
        auto m = mints(30, "A");
        std::sort(m.begin(), m.end());
        return m;
    }());
    EXPECT_EQ(dex.request_count(), 3u);

    // The second of three batches gets a cut answer: the call fails and the third is never asked.
    dex.set_handler([](const RecordedRequest& r) {
        if (batch_of(r).front() != "Bo") return one_pair_per_mint(r);
        // The header promises 100 bytes, but two are sent before the connection closes, so the
        // client sees a broken transfer and not merely bad JSON.
        ScriptedResponse cut = ScriptedResponse::json("[{");
        cut.headers.emplace_back("Content-Length", "100");
        cut.close = true;
        return cut;
    });
    auto failed = call("get_token_prices", {{"mints", list}});
    ASSERT_TRUE(failed.contains("err")) << failed.dump();
    // rfind with position 0 tests for a prefix. The rest of the message comes from the transport
    // and is left open. The count of 5 is three requests from the first call plus two from this
    // one.
    EXPECT_EQ(failed["err"].get<std::string>().rfind("DexScreener request failed: ", 0), 0u) << failed.dump();
    EXPECT_EQ(dex.request_count(), 5u);
}

TEST_F(Prices, AMintThatIsNotBase58IsRefusedBeforeAnyRequest) {
    start();
    dex.set_handler(one_pair_per_mint);
    // The bad mint is number 32 and would travel in the second batch, so a count of zero shows
    // that the full list is checked before the first batch goes out. "MintO0" fails on both the
    // capital O and the zero, which base58 leaves out, and an empty mint is refused too.
    for (const char* bad : {"..", ".", "a b/\xC3\xB1", "M/../x", "M?x", "", "MintO0"}) {
        auto list = mints(31);
        list.push_back(bad);
        auto a = call("get_token_prices", {{"mints", list}});
        EXPECT_EQ(a["err"], std::string("Invalid mint address: ") + bad) << a.dump();
    }
    EXPECT_EQ(dex.request_count(), 0u);
}

TEST_F(Prices, ARefusedConnectionIsTheOnlyError) {
    start({{"dexscreener", refused_url()}});
    auto a = call("get_token_prices", {{"mints", json::array({"M"})}});
    ASSERT_TRUE(a.contains("err")) << a.dump();
    EXPECT_EQ(a["err"].get<std::string>().rfind("DexScreener request failed: ", 0), 0u) << a.dump();
}

TEST_F(Prices, AnOversizedAnswerFailsAsATransportFailure) {
    start();
    dex.push(ScriptedResponse::json("[" + padded_object(R"("baseToken":{"address":"M"})", kDefaultBodyCap) + "]"));
    auto a = call("get_token_prices", {{"mints", json::array({"M"})}});
    // This check must stop the test: without an "err" entry the next line would read a null value
    // as a string, which throws.
    ASSERT_FALSE(a.contains("ok")) << "an answer over the cap was accepted";
    EXPECT_EQ(a["err"].get<std::string>().rfind("DexScreener request failed: ", 0), 0u) << a.dump();
}

using Search = MarketHost;

TEST_F(Search, AddressFormAgainstSearchFormAndItsEncoding) {
    start();
    const std::string address = "So11111111111111111111111111111111111111112";  // 43 characters
    // Address form: any chain counts.
    dex.push(ScriptedResponse::json(R"([{"chainId":"ethereum","baseToken":{"address":"X","name":"Ex"}}])"));
    // White space around the address is trimmed before its form is judged, so the query still
    // takes the direct token path and not the search path.
    auto by_address = call("search_tokens_dex", {{"query", " " + address + "\n"}});
    ASSERT_EQ(by_address["ok"].size(), 1u) << by_address.dump();
    EXPECT_EQ(dex.requests().back().target, "/tokens/v1/solana/" + address);

    // Search form: only pairs whose chainId is exactly "solana".
    dex.push(ScriptedResponse::json(R"({"pairs":[{"chainId":"ethereum","baseToken":{"address":"E"}},
        {"chainId":"Solana","baseToken":{"address":"U"}},{"baseToken":{"address":"N"}},
        {"chainId":"solana","baseToken":{"address":"S"}}]})"));
    // The ideographic space in front and the blanks and tab behind are trimmed, while inner spaces
    // become %20. Letters and -._~ stay as they are; the slash, the plus and the UTF-8 bytes are
    // escaped.
    auto by_words = call("search_tokens_dex", {{"query", "\xE3\x80\x80 dog wif \xC3\xB1-._~/+ \t"}});
    ASSERT_EQ(by_words["ok"].size(), 1u) << by_words.dump();
    EXPECT_EQ(by_words["ok"][0]["mint"], "S");
    EXPECT_EQ(dex.requests().back().target, "/latest/dex/search?q=dog%20wif%20%C3%B1-._~%2F%2B");

    // 44 characters is still an address; one more, or a letter outside base58, is a word search.
    call("search_tokens_dex", {{"query", address + "1"}});
    EXPECT_EQ(dex.requests().back().target, "/tokens/v1/solana/" + address + "1");
    call("search_tokens_dex", {{"query", address + "11"}});
    EXPECT_EQ(dex.requests().back().target.rfind("/latest/dex/search?q=", 0), 0u);
    // Replacing the first character keeps the length at 43, so the alphabet alone turns this query
    // into a word search.
    call("search_tokens_dex", {{"query", "0" + address.substr(1)}});
    EXPECT_EQ(dex.requests().back().target.rfind("/latest/dex/search?q=", 0), 0u);

    // A query that is empty after trimming is answered without asking the service.
    const auto before = dex.request_count();
    EXPECT_EQ(call("search_tokens_dex", {{"query", " \t "}})["ok"], json::array());
    EXPECT_EQ(dex.request_count(), before);
}

TEST_F(Search, TwentyTokensWithTheMostLiquidityHighestFirst) {
    start();
    json pairs = json::array();
    // As 11 and 35 share no factor, the liquidities are the values 0 to 34 once each in mixed
    // order: T1 has 11, T4 has 9 and T19 has 34. The expected order therefore cannot come from the
    // input order.
    for (int i = 0; i < 35; ++i) {
        pairs.push_back({{"chainId", "solana"},
                         {"dexId", "raydium"},
                         {"baseToken", {{"address", "T" + std::to_string(i)}}},
                         {"liquidity", {{"usd", (i * 11) % 35}}}});
    }
    // A second, deeper pool of T0 leads it; name and symbol stay those of the first pair.
    pairs.insert(pairs.begin(), json{{"chainId", "solana"}, {"baseToken", {{"address", "T0"}, {"name", "First"}}}});
    pairs.push_back({{"chainId", "solana"},
                     {"dexId", "meteora"},
                     {"labels", {"DAMMv2"}},
                     {"priceUsd", "0.5"},
                     {"baseToken", {{"address", "T0"}, {"name", "Later"}, {"symbol", "L"}}},
                     {"liquidity", {{"usd", 100}}},
                     {"info",
                      {{"imageUrl", "i"},
                       {"websites", {{{"label", "x"}}, {{"url", "https://t0"}}}},
                       {"socials", {{{"type", "Twitter"}, {"url", "https://x/t0"}}, {{"type", "tg"}}}}}}});
    dex.push(ScriptedResponse::json(json{{"pairs", pairs}}.dump()));
    auto text = ok_text("search_tokens_dex", {{"query", "t"}});
    auto v = json::parse(text);
    ASSERT_EQ(v.size(), 20u) << text;
    // The symbol stays empty although the later pair has "L", so the first pair decides even where
    // it has no value. The venue name joins dexId and label, and websites or socials without a url
    // are skipped.
    EXPECT_EQ(text.rfind(R"([{"mint":"T0","name":"First","symbol":"","price_usd":0.5,"price_change_24h":null,)"
                         R"("market_cap":null,"volume_24h":null,"liquidity_usd":100.0,"image_url":"i",)"
                         R"("dex_id":"meteora-damm-v2","labels":["DAMMv2"],"quindarex_supported":true,)"
                         R"("website":"https://t0","socials":[{"type":"Twitter","url":"https://x/t0"}]},)",
                         0),
              0u)
        << text;
    // T0 leads with 100, then the liquidities fall one by one from 34 at index 1 to 16 at index
    // 19.
    for (std::size_t i = 1; i < v.size(); ++i) {
        EXPECT_EQ(v[i]["liquidity_usd"], 35 - static_cast<int>(i)) << i;
    }
}

TEST_F(Search, FailedAnswersGiveNoResultsAndOnlyNoAnswerIsAnError) {
    start();
    const std::string address = "So11111111111111111111111111111111111111112";
    // Each of these is an answer that arrived, whether with an error status, a wrong type, no
    // pairs or no JSON, and each counts as finding nothing.
    const ScriptedResponse soft[] = {
        ScriptedResponse::json(R"({"pairs":[]})", 404),
        ScriptedResponse::json(R"({"pairs":[]})", 429),
        ScriptedResponse::json(R"({"pairs":[{"chainId":"solana","baseToken":{"address":"S"},"priceUsd":2}]})"),
        ScriptedResponse::json(R"({"pairs":null})"),
        ScriptedResponse::json(R"({})"),
        ScriptedResponse::text("<html>"),
    };
    for (const auto& r : soft) {
        dex.push(r);
        EXPECT_EQ(call("search_tokens_dex", {{"query", "dog"}})["ok"], json::array()) << r.body;
    }
    dex.push(ScriptedResponse::json(R"({"pairs":[]})"));  // the address form wants a bare array
    EXPECT_EQ(call("search_tokens_dex", {{"query", address}})["ok"], json::array());

    dex.push(ScriptedResponse::json(padded_object(R"("pairs":[])", kDefaultBodyCap)));
    auto big = call("search_tokens_dex", {{"query", "dog"}});
    // The oversized answer has to be fetched before this point, because the next host is pointed
    // at an address that refuses connections. Its checks come last, so if it was wrongly accepted,
    // the refused connection has still been checked.
    host.reset();
    start({{"dexscreener", refused_url()}});
    auto refused = call("search_tokens_dex", {{"query", "dog"}});
    ASSERT_TRUE(refused.contains("err")) << refused.dump();
    EXPECT_EQ(refused["err"].get<std::string>().rfind("DexScreener search failed: ", 0), 0u) << refused.dump();
    ASSERT_FALSE(big.contains("ok")) << "an answer over the cap was accepted";
    EXPECT_EQ(big["err"].get<std::string>().rfind("DexScreener search failed: ", 0), 0u) << big.dump();
}

}  // namespace
}  // namespace quindarex::test
