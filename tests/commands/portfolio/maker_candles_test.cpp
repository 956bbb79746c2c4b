/*
 * Checks the commands that read from the maker service, and get_ohlcv, which chooses between maker
 * candles and a public pool service. Three HTTP fakes stand in for the services: maker, gecko for
 * GeckoTerminal and coingecko for the SOL price. Tests start the host, save an API key where the
 * maker should be reached, script the fakes, and compare answers, recorded targets and request
 * counts. For get_ohlcv the counts and the number of candles tell which source was used. The three
 * suite names are aliases of one fixture.
 */
#include "tests/commands/portfolio/market_host.hpp"

namespace quindarex::test {
namespace {

using nlohmann::json;

// Times fall by 60 seconds per candle, newest first, so a test can tell whether the order was
// kept. The volume is a whole number because the maker's candles are refused with a fractional
// one; it grows by one per candle to make each recognisable.
std::string candles_body(int n, double close = 0.000002) {
    json list = json::array();
    for (int i = 0; i < n; ++i) {
        list.push_back({{"time", 1700000000 - i * 60},
                        {"open", 0.000001},
                        {"high", 0.000003},
                        {"low", 0.0000005},
                        {"close", close},
                        {"volume", 125000 + i}});
    }
    return json{{"candles", list}}.dump();
}

// Each row holds time, open, high, low, close and volume. The later time comes first, so an answer
// in rising order shows that the command sorted the rows. Two rows also differ from the five or
// more candles a usable maker answer has.
const char* kGeckoRows = R"({"data":{"attributes":{"ohlcv_list":[[300,1,2,0.5,1.5,10],[100,1,1,1,1,1]]}}})";

using MakerData = MarketHost;

TEST_F(MakerData, WithoutAKeyNothingIsSent) {
    start();
    // The missing key is noticed before any network use, and the four commands report it with the
    // same text.
    for (const char* cmd : {"get_candles", "get_coin_snapshot", "get_mint_stats", "get_trades"}) {
        EXPECT_EQ(call(cmd, {{"mint", "M"}})["err"], "API key not configured") << cmd;
    }
    EXPECT_EQ(maker.request_count(), 0u);
}

TEST_F(MakerData, DefaultsCapsAndTheQueryOrder) {
    start();
    save_key("key-1");
    // The body depends on the path because each command insists on its own fields. The snapshot
    // needs candles and trades but accepts an answer without stats. The last return also serves
    // get_mint_stats, which takes any JSON value.
    maker.set_handler([](const RecordedRequest& r) {
        if (r.target.rfind("/v1/coin?", 0) == 0) return ScriptedResponse::json(R"({"candles":[],"trades":[]})");
        if (r.target.rfind("/v1/trades?", 0) == 0) return ScriptedResponse::json(R"({"trades":[]})");
        return ScriptedResponse::json(R"({"candles":[]})");
    });
    struct Case {
        const char* cmd;
        json args;
        const char* target;
    };
    // Limits are cut to a maximum, not refused: 5000 becomes 1000 candles and 1000 becomes 200
    // trades, while 0 and 199 pass unchanged. A null resolution counts as absent and gives the
    // default, but an unknown one such as "weird" is sent on. A space in a value is written as a
    // plus here.
    const Case cases[] = {
        {"get_candles", {{"mint", "M"}}, "/v1/candles?mint=M&resolution=5m&limit=300"},
        {"get_candles",
         {{"mint", "M"}, {"limit", 5000}, {"resolution", "1 h"}},
         "/v1/candles?mint=M&resolution=1+h&limit=1000"},
        {"get_candles",
         {{"mint", ""}, {"limit", 0}, {"resolution", nullptr}},
         "/v1/candles?mint=&resolution=5m&limit=0"},
        {"get_coin_snapshot", {{"mint", "M"}}, "/v1/coin?mint=M&resolution=1s&candle_limit=300&trade_limit=50"},
        {"get_coin_snapshot",
         {{"mint", "M"}, {"resolution", "weird"}, {"candleLimit", 1001}, {"tradeLimit", 1000}},
         "/v1/coin?mint=M&resolution=weird&candle_limit=1000&trade_limit=200"},
        {"get_mint_stats", {{"mint", "a/b"}}, "/v1/mint-stats?mint=a%2Fb"},
        {"get_trades", {{"mint", "M"}}, "/v1/trades?mint=M&limit=50"},
        {"get_trades", {{"mint", "M"}, {"limit", 199}}, "/v1/trades?mint=M&limit=199"},
    };
    for (const auto& c : cases) {
        auto a = call(c.cmd, c.args);
        EXPECT_TRUE(a.contains("ok")) << c.cmd << " " << a.dump();
        auto last = maker.requests().back();
        EXPECT_EQ(last.target, c.target) << c.cmd;
        // Comparing with an optional makes a missing header a plain test failure, with no need to
        // unwrap it first.
        EXPECT_EQ(last.header("x-api-key"), std::optional<std::string>("key-1"));
    }
}

TEST_F(MakerData, AnswersConvertCandlesAndPassTheRestOnUnchanged) {
    start();
    save_key();
    // The candle arrives with its keys mixed and one extra. The answer has a fixed key order,
    // drops "extra" and "next", and writes the whole-number volume as 125000.0.
    maker.push(ScriptedResponse::json(R"({"candles":[{"volume":125000,"close":0.000034,"time":1700000000,
        "open":0.000031,"high":0.000035,"low":0.00003,"extra":1}],"next":null})"));
    EXPECT_EQ(ok_text("get_candles", {{"mint", "M"}}),
              R"([{"time":1700000000,"open":0.000031,"high":0.000035,"low":0.00003,"close":0.000034,)"
              R"("volume":125000.0}])");
    // Trades and stats keep their own key order, "z" before "a" and "b" before "a", so they must
    // not pass through a type that sorts keys. The outer fields are put in a fixed order, with
    // candles first.
    maker.push(ScriptedResponse::json(R"({"trades":[{"z":1,"a":[2,{"y":null}]},"t"],"stats":{"b":2,"a":1},
        "candles":[]})"));
    EXPECT_EQ(ok_text("get_coin_snapshot", {{"mint", "M"}}),
              R"({"candles":[],"trades":[{"z":1,"a":[2,{"y":null}]},"t"],"stats":{"b":2,"a":1}})");
    maker.push(ScriptedResponse::json(R"({"candles":[],"trades":[],"stats":null})"));
    EXPECT_EQ(ok_text("get_coin_snapshot", {{"mint", "M"}}), R"({"candles":[],"trades":[],"stats":null})");
    // Of the trades answer just the array is handed on; the cursor beside it is dropped.
    maker.push(ScriptedResponse::json(R"({"trades":[{"sig":"s"}],"cursor":"c"})"));
    EXPECT_EQ(ok_text("get_trades", {{"mint", "M"}}), R"([{"sig":"s"}])");
    // Mint stats have no required shape, so even a bare null is a successful answer.
    maker.push(ScriptedResponse::json("null"));
    EXPECT_EQ(ok_text("get_mint_stats", {{"mint", "M"}}), "null");
    maker.push(ScriptedResponse::json(R"({"holders":12,"top":[1,2]})"));
    EXPECT_EQ(ok_text("get_mint_stats", {{"mint", "M"}}), R"({"holders":12,"top":[1,2]})");
}

TEST_F(MakerData, MalformedAnswersErrorsAndRefusedConnections) {
    start();
    save_key();
    struct Case {
        const char* cmd;
        const char* body;
    };
    // Time must not be negative, volume must be whole, each price must be present, and a repeated
    // key or text after the JSON spoils the answer. The caller sees the same message for all of
    // them, as it does for a body that is no JSON at all.
    const Case malformed[] = {
        {"get_candles", R"({"candles":[{"time":1,"open":1,"high":1,"low":1,"close":1,"volume":12.5}]})"},
        {"get_candles", R"({"candles":[{"time":-1,"open":1,"high":1,"low":1,"close":1,"volume":1}]})"},
        {"get_candles", R"({"candles":[{"time":1,"open":1,"high":1,"low":1,"volume":1}]})"},
        {"get_candles", R"({"candles":[],"candles":[]})"},
        {"get_candles", R"({})"},
        {"get_coin_snapshot", R"({"candles":[]})"},
        {"get_trades", R"({"trades":{}})"},
        {"get_mint_stats", "not json"},
        {"get_trades", R"({"trades":[]} x)"},
    };
    for (const auto& c : malformed) {
        maker.push(ScriptedResponse::json(c.body));
        EXPECT_EQ(call(c.cmd, {{"mint", "M"}})["err"], "Failed to parse response: error decoding response body")
            << c.cmd << " " << c.body;
    }
    // The message combines the status with the "error" text of the body. The log entry names the
    // path without its query, so the mint and the limit do not show up there.
    maker.push(ScriptedResponse::json(R"({"error":"unknown mint"})", 404));
    EXPECT_EQ(call("get_trades", {{"mint", "M"}, {"limit", 3}})["err"], "Request failed (404 Not Found): unknown mint");
    auto log = call("get_error_log")["ok"];
    ASSERT_FALSE(log.empty()) << log.dump();
    EXPECT_EQ(log.back()["source"], "api");
    EXPECT_EQ(log.back()["message"], "/v1/trades failed (404 Not Found): unknown mint");

    // Asked while the host still points at the fake, since the restart below replaces that
    // address; the result is checked at the end.
    maker.push(ScriptedResponse::json(padded_object(R"("candles":[])", kDefaultBodyCap)));
    auto big = call("get_candles", {{"mint", "M"}});

    host.reset();
    start({{"maker", refused_url()}});
    // Without a stored key the call would stop at "API key not configured" and never try the
    // refused address.
    save_key();
    auto refused = call("get_mint_stats", {{"mint", "M"}});
    EXPECT_EQ(refused["err"].get<std::string>().rfind("Request failed: ", 0), 0u) << refused.dump();

    ASSERT_FALSE(big.contains("ok")) << "an answer over the cap was accepted";
    EXPECT_EQ(big["err"].get<std::string>().rfind("Request failed: ", 0), 0u) << big.dump();
}

using Ohlcv = MarketHost;

TEST_F(Ohlcv, WithoutAMintOrAKeyThePoolServiceIsAskedDirectly) {
    start();
    // A handler answers any number of requests, which suits this test because both calls below end
    // up at the pool service.
    gecko.set_handler([](const RecordedRequest&) { return ScriptedResponse::json(kGeckoRows); });
    EXPECT_EQ(ok_text("get_ohlcv", {{"pairAddress", "Pool1"}}),
              R"([{"time":100,"open":1.0,"high":1.0,"low":1.0,"close":1.0,"volume":1.0},)"
              R"({"time":300,"open":1.0,"high":2.0,"low":0.5,"close":1.5,"volume":10.0}])");
    auto r = gecko.requests().back();
    EXPECT_EQ(r.target, "/api/v2/networks/solana/pools/Pool1/ohlcv/minute?aggregate=15&limit=300&currency=usd");
    EXPECT_EQ(r.header("Accept"), std::optional<std::string>("application/json"));

    // A mint without a saved key is not an error here: the maker is passed over silently, and no
    // SOL price is fetched either.
    EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "Pool1"}, {"mint", "M"}})["ok"].size(), 2u);
    EXPECT_EQ(maker.request_count(), 0u);
    EXPECT_EQ(coingecko.request_count(), 0u);
}

TEST_F(Ohlcv, TheTimeframeTableAndTheLimitCap) {
    start();
    struct Case {
        json args;
        const char* target;
    };
    // Names are matched exactly: "15M" and "1w" are not in the table and fall back to 15 minutes,
    // the same as no timeframe. "minute" means one minute. The limit is cut at 1000, and 0 is
    // kept.
    const Case cases[] = {
        {{{"timeframe", "4h"}}, "/ohlcv/hour?aggregate=4&limit=300&currency=usd"},
        {{{"timeframe", "1w"}, {"limit", 5000}}, "/ohlcv/minute?aggregate=15&limit=1000&currency=usd"},
        {{{"timeframe", "15M"}, {"limit", 0}}, "/ohlcv/minute?aggregate=15&limit=0&currency=usd"},
        {{{"timeframe", "1d"}}, "/ohlcv/day?aggregate=1&limit=300&currency=usd"},
        {{{"timeframe", "minute"}}, "/ohlcv/minute?aggregate=1&limit=300&currency=usd"},
        {{{"timeframe", "5m"}}, "/ohlcv/minute?aggregate=5&limit=300&currency=usd"},
    };
    for (const auto& c : cases) {
        // The case is copied so that the pair address can be added to it. No answer is scripted,
        // and the test counts on the fake's own one giving an empty list.
        json args = c.args;
        args["pairAddress"] = "P";
        EXPECT_EQ(call("get_ohlcv", args)["ok"], json::array());
        EXPECT_EQ(gecko.requests().back().target, std::string("/api/v2/networks/solana/pools/P") + c.target);
    }
}

TEST_F(Ohlcv, MakerCandlesInUsdOnlyWithFiveCandlesAndASolPrice) {
    start();
    save_key();
    gecko.set_handler([](const RecordedRequest&) { return ScriptedResponse::json(kGeckoRows); });
    coingecko.set_handler([](const RecordedRequest&) { return ScriptedResponse::json(R"({"solana":{"usd":150}})"); });

    // Four candles are one too few. The maker is asked, its answer is set aside, and the pool
    // service supplies the two rows. The SOL price is not fetched, because the count is checked
    // first.
    maker.push(ScriptedResponse::json(candles_body(4)));
    EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "P"}, {"mint", "M"}, {"timeframe", "1h"}})["ok"].size(), 2u);
    EXPECT_EQ(maker.requests().back().target, "/v1/candles?mint=M&resolution=1h&limit=300");
    EXPECT_EQ(gecko.request_count(), 1u);
    EXPECT_EQ(coingecko.request_count(), 0u);

    // Five candles are enough, so the gecko count stays at 1. Without a timeframe the maker is
    // asked for 15m, not for the 5m that get_candles uses by default.
    maker.push(ScriptedResponse::json(candles_body(5)));
    auto a = call("get_ohlcv", {{"pairAddress", "P"}, {"mint", "M"}})["ok"];
    ASSERT_EQ(a.size(), 5u) << a.dump();
    EXPECT_EQ(gecko.request_count(), 1u);
    EXPECT_EQ(maker.requests().back().target, "/v1/candles?mint=M&resolution=15m&limit=300");
    EXPECT_EQ(a[0]["time"], 1700000000);
    EXPECT_EQ(a[1]["time"], 1700000000 - 60);  // the maker's order, although it falls
    // Prices are multiplied by the SOL price: 0.000002 * 150 = 0.0003 for the close and 0.000003 *
    // 150 = 0.00045 for the high. The volume is left unconverted, so the fifth candle keeps 125000
    // + 4.
    EXPECT_DOUBLE_EQ(a[0]["close"].get<double>(), 0.0003);
    EXPECT_DOUBLE_EQ(a[0]["high"].get<double>(), 0.00045);
    EXPECT_EQ(a[4]["volume"], 125004.0);

    // A failing maker answer leaves its log entry and hands over to the pool service.
    maker.push(ScriptedResponse::json(R"({"message":"down"})", 500));
    EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "P"}, {"mint", "M"}})["ok"].size(), 2u);
    auto log = call("get_error_log")["ok"];
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["message"], "/v1/candles failed (500 Internal Server Error): down");
}

TEST_F(Ohlcv, NoSolPriceHandsOverToThePoolService) {
    start();
    save_key();
    gecko.set_handler([](const RecordedRequest&) { return ScriptedResponse::json(kGeckoRows); });
    // A price of 0 counts as no price; multiplying by it would turn every candle into zeros. Six
    // candles pass the minimum, so the price is asked for once before the pool service takes over.
    coingecko.set_handler([](const RecordedRequest&) { return ScriptedResponse::json(R"({"solana":{"usd":0}})"); });
    maker.push(ScriptedResponse::json(candles_body(6)));
    EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "P"}, {"mint", "M"}})["ok"].size(), 2u);
    EXPECT_EQ(coingecko.request_count(), 1u);
    EXPECT_EQ(gecko.request_count(), 1u);
}

TEST_F(Ohlcv, PoolServiceFailuresAndThePairAddressSegment) {
    start();
    gecko.push(ScriptedResponse::json(R"({"errors":["slow down"]})", 429));
    EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "P"}})["err"], "GeckoTerminal returned status 429 Too Many Requests");
    // A row that is not an array, a page of HTML and a top-level array are parse errors.
    for (const char* body : {R"({"data":{"attributes":{"ohlcv_list":[1]}}})", "<html>", R"([])"}) {
        gecko.push(ScriptedResponse::json(body));
        EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "P"}})["err"],
                  "Parse OHLCV response: error decoding response body")
            << body;
    }
    // An object whose data is missing or null means that the pool has no candles, which is an
    // empty answer and not an error.
    for (const char* empty : {"{}", R"({"data":null})"}) {
        gecko.push(ScriptedResponse::json(empty));
        EXPECT_EQ(call("get_ohlcv", {{"pairAddress", "P"}})["ok"], json::array()) << empty;
    }

    // The pair address is one path segment: encoded whole, and never a dot segment.
    call("get_ohlcv", {{"pairAddress", "../../x?y#z \xC3\xB1"}});
    EXPECT_EQ(
        gecko.requests().back().target,
        "/api/v2/networks/solana/pools/..%2F..%2Fx%3Fy%23z%20%C3%B1/ohlcv/minute?aggregate=15&limit=300&currency=usd");
    const auto before = gecko.request_count();
    // Escaping leaves dots as they are, so a lone "." or ".." would remain a dot segment, which
    // URL handling may resolve into a different path. Both are refused before a request is made.
    for (const char* dots : {".", ".."}) {
        EXPECT_EQ(call("get_ohlcv", {{"pairAddress", dots}})["err"], "Invalid pair address") << dots;
    }
    EXPECT_EQ(gecko.request_count(), before);

    gecko.push(ScriptedResponse::json(padded_object(R"("data":null)", kDefaultBodyCap)));
    auto big = call("get_ohlcv", {{"pairAddress", "P"}});

    host.reset();
    // The address given for this service includes the /api/v2 prefix, whereas the maker's is given
    // without a path.
    start({{"geckoterminal", refused_url() + "/api/v2"}});
    auto refused = call("get_ohlcv", {{"pairAddress", "P"}});
    EXPECT_EQ(refused["err"].get<std::string>().rfind("GeckoTerminal OHLCV request failed: ", 0), 0u) << refused.dump();

    // Checked last because this assertion ends the test; the refused connection above has been
    // judged by then.
    ASSERT_FALSE(big.contains("ok")) << "an answer over the cap was accepted";
    EXPECT_EQ(big["err"].get<std::string>().rfind("GeckoTerminal OHLCV request failed: ", 0), 0u) << big.dump();
}

}  // namespace
}  // namespace quindarex::test
