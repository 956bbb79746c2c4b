/*
 * Checks the rules behind the portfolio's market commands by calling the functions directly,
 * without a host or server. JSON texts are decoded into pair records by small helpers and then
 * passed to the functions that pick social links or merge prices. The rest is mostly tables of
 * input and expected result: venue names and their support, price texts, search URLs and ranking,
 * encoders, trimming and candle rows. No state is shared between the tests, so each can be read
 * and changed alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands/portfolio/dex_records.hpp"
#include "commands/portfolio/ohlcv.hpp"
#include "commands/portfolio/token_prices.hpp"
#include "commands/portfolio/token_search.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/url/percent.hpp"

namespace quindarex::portfolio {
namespace {

using Labels = std::vector<std::string>;

// The venue name is matched with its exact case, the labels without regard to case: "Cpmm" refines
// "raydium", but "CLMM" leaves "Raydium" as it is. A label must match as a whole, so " CLMM" and
// "dlmmx" change nothing.
TEST(MarketType, RefinesRaydiumAndMeteoraByWholeLabelsInRuleOrder) {
    struct Case {
        const char* dex;
        Labels labels;
        const char* expected;
    };
    // The order of the rules decides, not the order of the labels: {"cpmm", "clmm"} gives
    // raydium-clmm, and {"DBC", "DLMM"} gives meteora-dlmm, although the other label comes first
    // in both.
    const Case cases[] = {
        {"raydium", {"CLMM"}, "raydium-clmm"},
        {"raydium", {"Cpmm"}, "raydium-cpmm"},
        {"raydium", {}, "raydium"},
        {"raydium", {"AMM"}, "raydium"},
        {"raydium", {"cpmm", "clmm"}, "raydium-clmm"},
        {"raydium", {" CLMM"}, "raydium"},
        {"meteora", {"dyn2"}, "meteora-dyn"},
        {"meteora", {"DYN"}, "meteora-dyn"},
        {"meteora", {"dbc"}, "meteora-dbc"},
        {"meteora", {"dammv2"}, "meteora-damm-v2"},
        {"meteora", {"DAMM"}, "meteora-damm-v2"},
        {"meteora", {"DAMM v2"}, "meteora"},
        {"meteora", {"DBC", "DLMM"}, "meteora-dlmm"},
        {"meteora", {"dlmmx"}, "meteora"},
        {"Raydium", {"CLMM"}, "Raydium"},
        {"Meteora", {"DBC"}, "Meteora"},
        {"pumpswap", {"clmm"}, "pumpswap"},
        {"", {"clmm"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_market_type(c.dex, c.labels), c.expected)
            << c.dex << " " << ::testing::PrintToString(c.labels);
    }
}

// Support is decided on the refined name, so plain "raydium" and "meteora" are refused, as are
// names that differ only in case or by a trailing space.
TEST(MarketType, SupportIsSixExactNames) {
    for (const char* yes :
         {"pumpfun", "pumpswap", "meteora-dbc", "raydium-cpmm", "meteora-damm-v2", "raydium-launchlab"}) {
        EXPECT_TRUE(is_market_supported(yes)) << yes;
    }
    for (const char* no : {"METEORA-DBC", "meteora-dyn", "raydium-clmm", "raydium", "meteora", "", "pumpfun "}) {
        EXPECT_FALSE(is_market_supported(no)) << no;
    }
    EXPECT_TRUE(is_market_supported(resolve_market_type("raydium", {"CPMM"})));
    // The added CLMM label wins over CPMM, the name becomes raydium-clmm, and the market is no
    // longer supported.
    EXPECT_FALSE(is_market_supported(resolve_market_type("raydium", {"CPMM", "CLMM"})));
}

// Uses EXPECT because gtest's fatal ASSERT macros need a function returning void. The values are
// dereferenced even after a failed check, so pass only text that is valid and decodes.
DexInfo info_of(const char* text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok());
    auto r = json::read<DexInfo>(*v);
    EXPECT_TRUE(r.ok()) << r.error();
    return *r;
}

// The first website has no url and is passed over, which makes "A" the site. Of the four socials,
// the one without a url and the one without a type are dropped; the repeated Twitter link is kept
// twice.
TEST(Socials, FirstWebsiteWithAUrlAndOnlyCompleteLinks) {
    auto [site, links] = extract_socials(info_of(R"({"websites":[{"label":"x"},{"url":"A"},{"url":"B"}],
        "socials":[{"type":"Twitter","url":"T"},{"type":"telegram"},{"url":"U"},{"type":"Twitter","url":"T"}]})"));
    EXPECT_EQ(site, std::optional<std::string>("A"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].type, "Twitter");
    EXPECT_EQ(links[0].url, "T");
    EXPECT_EQ(links[1].url, "T");

    // A pair with no info at all and an info without either list give the same result: no site and
    // no links.
    auto none = extract_socials(std::nullopt);
    EXPECT_FALSE(none.first);
    EXPECT_TRUE(none.second.empty());
    auto bare = extract_socials(info_of(R"({"imageUrl":"i"})"));
    EXPECT_FALSE(bare.first);
    EXPECT_TRUE(bare.second.empty());
}

// Hands back the parse error or the decoding error instead of failing the test, so callers can
// expect either outcome.
Result<std::vector<DexScreenerPair>> pairs_of(const std::string& text) {
    auto v = json::parse(text);
    if (!v.ok()) return std::move(v).take_error();
    return json::read<std::vector<DexScreenerPair>>(*v);
}

// Members the table does not list, here quoteToken and txns, do no harm, and a null liquidity
// reads as absent.
TEST(DexPairs, OneBadMemberSpoilsTheWholeAnswer) {
    const std::string good = R"({"dexId":"pumpswap","baseToken":{"address":"M","symbol":"S"},"quoteToken":{"x":1},
        "txns":{"h1":{"buys":3}},"liquidity":null,"labels":["a"],"priceUsd":"1.5"})";
    auto ok = pairs_of("[" + good + "]");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(*(*ok)[0].base_token->address, "M");
    EXPECT_FALSE(liquidity_usd((*ok)[0].liquidity));

    // Each text has one fault, such as a numeric priceUsd, a null label or a repeated dexId. It is
    // placed after a good pair to show that the whole list fails rather than being returned in
    // part.
    const char* bad[] = {
        R"({"priceUsd":1.5})",          R"({"labels":["a",null]})",       R"({"dexId":"a","dexId":"b"})",
        R"({"liquidity":{"usd":"5"}})", R"({"baseToken":{"address":7}})", R"({"info":{"socials":[{"type":1}]}})",
        R"({"marketCap":"1"})",
    };
    for (const char* b : bad) {
        EXPECT_FALSE(pairs_of("[" + good + "," + b + "]").ok()) << b;
    }
    // A liquidity object without "usd" and a missing liquidity both decode, and both yield no
    // amount.
    auto no_usd = pairs_of(R"([{"liquidity":{}},{}])");
    ASSERT_TRUE(no_usd.ok());
    EXPECT_FALSE(liquidity_usd((*no_usd)[0].liquidity));
    EXPECT_FALSE(liquidity_usd((*no_usd)[1].liquidity));
}

// The whole text has to be a number: a sign and a bare leading or trailing point are accepted,
// while spaces, digit grouping, hexadecimal and an unfinished exponent give no value. A number too
// large for a double, such as 1e400, becomes infinity instead of being refused.
TEST(DexPairs, PriceTextIsTheStandardDecimalForm) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"0.00001234", 0.00001234},
        {"+2.5", 2.5},
        {"-1e3", -1000.0},
        {"1E-2", 0.01},
        {".5", 0.5},
        {"5.", 5.0},
        {" 1.5", {}},
        {"1.5 ", {}},
        {"1,000", {}},
        {"0x10", {}},
        {"", {}},
        {"abc", {}},
        {"1e", {}},
        {"--1", {}},
        {"nan(1)", {}},
        {"1e400", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_price(std::string(c.text)), c.expected) << c.text;
    }
    // These words count as numbers, so a caller can receive a value that is not finite. They need
    // their own loop because NaN never equals itself and EXPECT_EQ would fail on it.
    for (const char* word : {"inf", "INF", "Infinity", "-inf", "NaN", "nan"}) {
        auto p = parse_price(std::string(word));
        ASSERT_TRUE(p) << word;
        EXPECT_FALSE(std::isfinite(*p)) << word;
    }
    EXPECT_FALSE(parse_price(std::nullopt));
}

// As with info_of, the text must be valid JSON that decodes, since both results are dereferenced
// whatever the checks say.
DexScreenerPair pair(const char* text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    auto r = json::read<DexScreenerPair>(*v);
    EXPECT_TRUE(r.ok()) << r.error();
    return *r;
}

// Follows token A through three pairs with liquidity 1000, 5000 and 5000. The second takes the
// lead from the first; the third only equals it and is turned away, so the price stays 2.0 and the
// address P2.
TEST(PriceMerge, MoreLiquidityOrAMissingPriceTakesTheLead) {
    TokenPriceMap m;
    merge_price_pair(m, pair(R"({"baseToken":{"address":"A"},"priceUsd":"1","liquidity":{"usd":1000},
        "dexId":"meteora","labels":["DBC"],"pairAddress":"P1"})"));
    merge_price_pair(m, pair(R"({"baseToken":{"address":"A"},"priceUsd":"2","liquidity":{"usd":5000},
        "dexId":"raydium","pairAddress":"P2","info":{"imageUrl":"img"}})"));
    merge_price_pair(m, pair(R"({"baseToken":{"address":"A"},"priceUsd":"3","liquidity":{"usd":5000},
        "dexId":"pumpfun","pairAddress":"P3"})"));
    const TokenPrice& a = m.at("A");
    EXPECT_EQ(a.price_usd, 2.0);
    EXPECT_EQ(a.pair_address, std::optional<std::string>("P2"));
    EXPECT_EQ(a.dex_id, std::optional<std::string>("raydium"));
    EXPECT_EQ(a.image_url, std::optional<std::string>("img"));
    // The leading pair's labels replace the earlier ones instead of adding to them: P2 has none,
    // so "DBC" is gone.
    EXPECT_TRUE(a.labels.empty());
    EXPECT_TRUE(a.quindarex_supported);  // the first pair's venue, though another pair leads

    // A record without a price gives way whatever the liquidity; a pair without a base token adds nothing.
    merge_price_pair(m, pair(R"({"baseToken":{"address":"B"},"priceUsd":" 1","liquidity":{"usd":10000}})"));
    // The price text " 1" was refused for its leading space, leaving B without a price. This pair
    // therefore takes over with a liquidity of 10 against 10000.
    merge_price_pair(m, pair(R"({"baseToken":{"address":"B"},"priceUsd":"0.5","liquidity":{"usd":10},
        "dexId":"pumpfun"})"));
    merge_price_pair(m, pair(R"({"baseToken":{},"dexId":"pumpfun"})"));
    merge_price_pair(m, pair(R"({"dexId":"pumpfun"})"));
    EXPECT_EQ(m.at("B").price_usd, 0.5);
    EXPECT_EQ(m.at("B").liquidity_usd, 10.0);
    // Only A and B have entries. The two pairs without a base token address left none behind, not
    // even under an empty key.
    EXPECT_EQ(m.size(), 2u);

    // No dexId: the empty market type, never supported.
    merge_price_pair(m, pair(R"({"baseToken":{"address":"C"}})"));
    EXPECT_EQ(m.at("C").dex_id, std::optional<std::string>(""));
    EXPECT_FALSE(m.at("C").quindarex_supported);
}

// Both ends of the length range are tested from inside and outside: 32 and 44 pass, 31 and 45 do
// not.
TEST(SearchQuery, AddressFormOnlyForBase58Of32To44Characters) {
    const std::string b44(44, 'A');
    EXPECT_TRUE(is_address_query(b44));
    EXPECT_TRUE(is_address_query(std::string(32, 'z')));
    EXPECT_FALSE(is_address_query(std::string(31, 'z')));
    EXPECT_FALSE(is_address_query(b44 + "A"));
    // The digit 0 and the letters I, O and l are not in the Base58 alphabet. The bad character
    // replaces one in the middle, so the length stays 44 and only the alphabet check can refuse
    // it.
    for (char bad : {'0', 'I', 'O', 'l', '-', ' '}) {
        std::string s = b44;
        s[10] = bad;
        EXPECT_FALSE(is_address_query(s)) << bad;
    }
    // An address goes into the path of the token lookup; other text becomes a percent-encoded
    // query, with a space as %20 and ñ as its two UTF-8 bytes.
    EXPECT_EQ(search_url("B", b44), "B/tokens/v1/solana/" + b44);
    EXPECT_EQ(search_url("B", "dog wif\xC3\xB1-._~/&?"), "B/latest/dex/search?q=dog%20wif%C3%B1-._~%2F%26%3F");
}

// The amounts run from 0 to 29 and then start again at 0 for M30 to M34, while M3 has none. The
// twenty largest are 29 down to 10, so M29 comes first, M10 last, and the repeated small amounts
// are cut off.
TEST(SearchRank, HighestLiquidityFirstStableAndCutAt20) {
    std::vector<TokenSearchResult> in;
    for (int i = 0; i < 35; ++i) {
        TokenSearchResult r;
        r.mint = "M" + std::to_string(i);
        if (i != 3) r.liquidity_usd = static_cast<double>(i % 30);
        in.push_back(r);
    }
    auto out = rank_search_results(in);
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[0].mint, "M29");
    EXPECT_EQ(out[1].mint, "M28");
    EXPECT_EQ(out.back().mint, "M10");

    // Equal liquidity keeps the incoming order; none counts as 0.
    std::vector<TokenSearchResult> ties(4);
    ties[0].mint = "a";
    ties[1].mint = "b";
    ties[1].liquidity_usd = 5.0;
    ties[2].mint = "c";
    ties[2].liquidity_usd = 0.0;
    ties[3].mint = "d";
    ties[3].liquidity_usd = 5.0;
    std::vector<std::string> order;
    for (const auto& r : rank_search_results(ties)) order.push_back(r.mint);
    // Had a missing amount ranked below zero, "c" would come before "a".
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));
}

// Goes through all 256 byte values, so a change to either set of kept characters shows up at the
// exact byte.
TEST(Encoders, UnreservedAndFormRules) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string pct = percent_encode(all);
    std::string form = form_urlencode(all);
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        // The limit of 128 keeps a locale's extra letters from counting as alphanumeric; bytes
        // from there up must be escaped.
        const bool alnum = std::isalnum(c) && c < 128;
        const std::string esc = [&] {
            // Four bytes hold the percent sign, two hexadecimal digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            return std::string(buf);
        }();
        const bool pct_keep = alnum || ch == '-' || ch == '.' || ch == '_' || ch == '~';
        // The form rule differs from the percent rule in three places: it keeps "*", escapes "~"
        // as %7E and writes a space as "+".
        const bool form_keep = alnum || ch == '*' || ch == '-' || ch == '.' || ch == '_';
        EXPECT_EQ(percent_encode(std::string(1, ch)), pct_keep ? std::string(1, ch) : esc) << c;
        EXPECT_EQ(form_urlencode(std::string(1, ch)), form_keep ? std::string(1, ch) : ch == ' ' ? "+" : esc) << c;
    }
    EXPECT_EQ(percent_encode("So1 ñ"), "So1%20%C3%B1");
    EXPECT_EQ(form_urlencode("So1 ñ~"), "So1+%C3%B1%7E");
}

// White space is recognised as whole UTF-8 characters at either end; spaces between words stay,
// and text made only of spaces becomes empty.
TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_whitespace("  \t\n dog \r"), "dog");
    EXPECT_EQ(trim_whitespace("\xE3\x80\x80\xC2\xA0 a b\xE2\x80\xA8"), "a b");  // U+3000, U+00A0, U+2028
    // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(trim_whitespace("\xE2\x80\x8B"
                              "a"),
              "\xE2\x80\x8B"
              "a");  // U+200B is not white space
    EXPECT_EQ(trim_whitespace(" \xC3\xB1 "), "\xC3\xB1");
    EXPECT_EQ(trim_whitespace("   "), "");
}

// Names are matched exactly, and anything unknown falls back to 15 minutes, including "1w", "15M"
// and the empty text.
TEST(PoolCandles, TimeframeTable) {
    struct Case {
        const char* tf;
        const char* period;
        unsigned aggregate;
    };
    const Case cases[] = {{"1m", "minute", 1},     {"5m", "minute", 5},  {"15m", "minute", 15}, {"1h", "hour", 1},
                          {"4h", "hour", 4},       {"1d", "day", 1},     {"day", "day", 1},     {"hour", "hour", 1},
                          {"minute", "minute", 1}, {"1w", "minute", 15}, {"15M", "minute", 15}, {"", "minute", 15}};
    for (const auto& c : cases) {
        auto t = gecko_timeframe(c.tf);
        EXPECT_EQ(t.period, c.period) << c.tf;
        EXPECT_EQ(t.aggregate, c.aggregate) << c.tf;
    }
}

// Rows with fewer than six values, or with something other than a number among the first six, are
// dropped without failing the answer; extra values are ignored. Times lose their fraction toward
// zero, so -5.5 becomes -5, and 1e300 is held at the largest 64-bit integer.
TEST(PoolCandles, RowsOfSixNumbersSortedStably) {
    auto r = read_gecko_candles(R"({"data":{"attributes":{"ohlcv_list":[
        [300,1,2,3,4,5],[100,1,1,1,1,1],[200,2,2,2,2,2,99],[100,9,9,9,9,9],
        [1,2,3,4,5],[1,null,3,4,5,6],["1",2,3,4,5,6],[1,2,3,4,5,"6"],
        [1700000000.9,1,1,1,1,1],[-5.5,1,1,1,1,1],[1e300,1,1,1,1,1]]},"id":"x"}})");
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::int64_t> times;
    for (const auto& c : *r) times.push_back(c.time);
    EXPECT_EQ(times, (std::vector<std::int64_t>{-5, 100, 100, 200, 300, 1700000000,
                                                std::numeric_limits<std::int64_t>::max()}));
    // The two rows at time 100 keep their incoming order, open 1 before open 9. Index 3 is the row
    // at 200, whose volume is its sixth value, 2, not the extra 99.
    EXPECT_EQ((*r)[1].open, 1.0);
    EXPECT_EQ((*r)[2].open, 9.0);
    EXPECT_EQ((*r)[3].volume, 2.0);

    // A missing or null member on the way to the list means no candles, not an error.
    for (const char* empty : {"{}", R"({"data":null})", R"({"data":{"attributes":{}}})",
                              R"({"data":{"attributes":{"ohlcv_list":null}}})"}) {
        auto e = read_gecko_candles(empty);
        ASSERT_TRUE(e.ok()) << empty;
        EXPECT_TRUE(e->empty()) << empty;
    }
    // A wrong type in the structure does fail: the row 7 is not an array, so it spoils the answer
    // where a short row would only be dropped. Repeated members and text after the document fail
    // as well, all with the same message.
    for (const char* bad :
         {R"({"data":{"attributes":{"ohlcv_list":[[1,2,3,4,5,6],7]}}})", R"({"data":{"attributes":{"ohlcv_list":{}}}})",
          R"({"data":[]})", "[{}]", R"({"data":null,"data":null})", "{} x", "<html>"}) {
        auto e = read_gecko_candles(bad);
        ASSERT_FALSE(e.ok()) << bad;
        EXPECT_EQ(e.error(), "Parse OHLCV response: error decoding response body") << bad;
    }
}

}  // namespace
}  // namespace quindarex::portfolio
