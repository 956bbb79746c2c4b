/*
 * Pins down the JSON form of the market records and how strictly they are read. The first test
 * sends each text through the read-and-write function of its record type and compares the result
 * character by character, then does the same for whole lists through their own writers. The second
 * test decodes one pair text twice, by the price lookup's table and by the search's, and boils
 * each outcome down to a short string, so a row shows side by side what each reading took, ignored
 * or refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/portfolio/coin_data.hpp"
#include "commands/portfolio/dex_records.hpp"
#include "commands/portfolio/token_metadata.hpp"
#include "commands/portfolio/token_prices.hpp"
#include "commands/portfolio/token_search.hpp"
#include "core/json/parse.hpp"
#include "tests/support/record_trip.hpp"

namespace quindarex::portfolio {
namespace {

using test::read_and_write;

// One row of the round trip. The function pointer hides the record type, so one vector can hold
// rows for several of them.
struct Case {
    const char* name;
    std::string (*trip)(const std::string&);
    std::string text;
    std::string written;  // empty: the text itself
};

// The comparison is on text, so this must already be in the writer's own form: members in table
// order, no spaces, whole doubles with a trailing ".0" and large ones with an exponent, such as
// 5e+16.
const std::string kPrice =
    R"({"mint":"M","price_usd":1.5,"price_change_24h":-2.25,"volume_24h":null,"liquidity_usd":1000.0,)"
    R"("market_cap":5e+16,"fdv":null,"dex_id":"raydium-cpmm","labels":["CPMM","x\"y"],"pair_address":"P",)"
    R"("image_url":null,"quindarex_supported":true})";
// A small price such as 0.00001234 has to come back in plain decimals, while the candle row below
// expects 2.5e-7 with an exponent.
const std::string kFound =
    R"({"mint":"M","name":"Name","symbol":"SYM","price_usd":0.00001234,"price_change_24h":null,"market_cap":null,)"
    R"("volume_24h":12.0,"liquidity_usd":0.0,"image_url":"https://i/x.png","dex_id":null,"labels":[],)"
    R"("quindarex_supported":false,"website":"https://w","socials":[{"type":"twitter","url":"https://t"}]})";
// Holds chainId and the base token's name and symbol, which the price lookup's table does not
// list, so this text cannot come back unchanged and its row needs an expected text of its own.
const std::string kPair =
    R"({"dexId":"meteora","pairAddress":"P1","labels":["DBC"],"priceUsd":"1.5","priceChange":{"h24":-3.0},)"
    R"("volume":{"h24":null},"liquidity":{"usd":10.0},"marketCap":1e+20,"fdv":null,)"
    R"("baseToken":{"address":"M","name":"N","symbol":"S"},"info":{"imageUrl":"i","websites":[{"url":"w"}],)"
    R"("socials":[{"type":"telegram","url":null}]},"chainId":"solana"})";

// Each market record has one table: the answered records read back from what they write, the DEX pair keeps
// the members that the price lookup reads, and the token list's entries are answered under the interface's keys.
TEST(MarketRecords, OneTablePerRecordReadsAndWritesIt) {
    // Rows with their own expected text show what changes on the way through. An empty pair object
    // comes back with its eleven listed members as null, a token list entry is read by "address"
    // and "logoURI" but written as "mint" and "logo_uri" without its tags, and integer prices gain
    // ".0" while the candle's time stays an integer.
    const std::vector<Case> cases = {
        {"price", read_and_write<TokenPrice>, kPrice, ""},
        {"price without a pair's values", read_and_write<TokenPrice>,
         R"({"mint":"M","price_usd":null,"price_change_24h":null,"volume_24h":null,"liquidity_usd":null,)"
         R"("market_cap":null,"fdv":null,"dex_id":"","labels":[],"pair_address":null,"image_url":null,)"
         R"("quindarex_supported":false})",
         ""},
        {"search result", read_and_write<TokenSearchResult>, kFound, ""},
        {"social link", read_and_write<SocialLink>, R"({"type":"","url":"u"})", ""},
        {"pair", read_and_write<DexScreenerPair>, kPair,
         R"({"dexId":"meteora","pairAddress":"P1","labels":["DBC"],"priceUsd":"1.5","priceChange":{"h24":-3.0},)"
         R"("volume":{"h24":null},"liquidity":{"usd":10.0},"marketCap":1e+20,"fdv":null,)"
         R"("baseToken":{"address":"M"},"info":{"imageUrl":"i","websites":[{"url":"w"}],)"
         R"("socials":[{"type":"telegram","url":null}]}})"},
        {"pair without members", read_and_write<DexScreenerPair>, "{}",
         R"({"dexId":null,"pairAddress":null,"labels":null,"priceUsd":null,"priceChange":null,"volume":null,)"
         R"("liquidity":null,"marketCap":null,"fdv":null,"baseToken":null,"info":null})"},
        {"token list entry", read_and_write<JupiterToken>,
         R"({"logoURI":"https://l","decimals":255,"symbol":"S","name":"N","address":"M","tags":["verified"]})",
         R"({"mint":"M","name":"N","symbol":"S","decimals":255,"logo_uri":"https://l"})"},
        {"candle", read_and_write<OhlcvCandle>,
         R"({"time":-9223372036854775808,"open":0.000031,"high":1e+16,"low":0.0,"close":2.5e-7,"volume":125000.0})",
         ""},
        {"candle with integer prices", read_and_write<OhlcvCandle>,
         R"({"volume":1,"close":4,"low":3,"high":2,"open":1,"time":1700000000})",
         R"({"time":1700000000,"open":1.0,"high":2.0,"low":3.0,"close":4.0,"volume":1.0})"},
        {"token list entry without a logo", read_and_write<JupiterToken>,
         R"({"address":"M","name":"","symbol":"","decimals":0})",
         R"({"mint":"M","name":"","symbol":"","decimals":0,"logo_uri":null})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.trip(c.text), c.written.empty() ? c.text : c.written) << c.name;
    }
    // The answers are lists of these records.
    auto prices = json::read<std::vector<TokenPrice>>(*json::parse("[" + kPrice + "," + kPrice + "]"));
    // Must be fatal, because the next line dereferences the result.
    ASSERT_TRUE(prices.ok()) << prices.error();
    // The same record twice shows that the list writer joins entries with a bare comma and does
    // not drop duplicates.
    EXPECT_EQ(write_token_prices(*prices), "[" + kPrice + "," + kPrice + "]");
    auto found = json::read<std::vector<TokenSearchResult>>(*json::parse("[" + kFound + "]"));
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(write_search_results(*found), "[" + kFound + "]");
    // Candles go the other way, from structs to text and back, compared by value. Time 1 stands
    // before -2, so a writer or reader that sorted them would fail here.
    const std::vector<OhlcvCandle> candles = {{1, 1.5, 2.0, 0.5, 1.25, 10.0}, {-2, 0.0, 0.0, 0.0, 0.0, 0.0}};
    auto candles_back = json::read<std::vector<OhlcvCandle>>(*json::parse(write_candles(candles)));
    ASSERT_TRUE(candles_back.ok()) << candles_back.error();
    EXPECT_EQ(*candles_back, candles);
}

// The price lookup and the search read one pair type, each by its own members: a member that a reading does not
// list is ignored whatever its value, one that it lists fails the answer when it has another JSON type.
TEST(MarketRecords, EachReadingOfAPairIgnoresTheMembersItDoesNotList) {
    // Reads by the pair's default table and gives "address,chain,name", with "-" for a value that
    // is not set. Chain and name are not in that table, so every successful row expects "-" for
    // both.
    auto price = [](const std::string& pair) -> std::string {
        auto r = json::read<std::vector<DexScreenerPair>>(*json::parse("[" + pair + "]"));
        if (!r.ok()) return "error";
        const auto& token = (*r)[0].base_token;
        return (token && token->address ? *token->address : "-") + "," + ((*r)[0].chain_id ? *(*r)[0].chain_id : "-") +
               "," + (token && token->name ? *token->name : "-");
    };
    // Fills the same struct by the search's table. The pair address and fdv are printed to show
    // that they stay unset even when the text has them; for fdv only its presence is shown.
    auto search = [](const std::string& pair) -> std::string {
        auto r = json::read_list_by(*json::parse("[" + pair + "]"), search_pair_table());
        if (!r.ok()) return "error";
        const auto& p = (*r)[0];
        return (p.base_token && p.base_token->name ? *p.base_token->name : "-") + "," +
               (p.chain_id ? *p.chain_id : "-") + "," + (p.pair_address ? *p.pair_address : "-") + "," +
               (p.fdv ? "fdv" : "-");
    };
    struct Reading {
        const char* pair;
        const char* price;   // address, chain, token name; or "error"
        const char* search;  // token name, chain, pair address, fdv; or "error"
    };
    // A repeated member fails only the reading that lists it: two chainId members break the
    // search, two fdv members the price lookup. The last row gives the pair as an array, read by
    // position in each table's own order. Its first element "raydium" is the venue for the price
    // lookup but the chain for the search, and the tenth element is the price lookup's base token.
    const std::vector<Reading> readings = {
        {R"({"chainId":"solana","pairAddress":"P","fdv":1.0,"baseToken":{"address":"M","name":"N"}})", "M,-,-",
         "N,solana,-,-"},
        {R"({"chainId":7,"baseToken":{"address":"M","name":8,"symbol":[]}})", "M,-,-", "error"},
        {R"({"chainId":"solana","chainId":"solana","baseToken":{"address":"M"}})", "M,-,-", "error"},
        {R"({"pairAddress":9,"fdv":"1","baseToken":{"address":"M","name":"N"}})", "error", "N,-,-,-"},
        {R"({"pairAddress":"P","pairAddress":"P","fdv":1,"fdv":1,"baseToken":{"address":"M"}})", "error", "-,-,-,-"},
        {R"({"baseToken":{"address":5}})", "error", "error"},
        {R"(["raydium","P",null,null,null,null,null,null,null,{"address":"M"}])", "M,-,-", "-,raydium,-,-"},
    };
    for (const auto& r : readings) {
        EXPECT_EQ(price(r.pair), r.price) << r.pair;
        EXPECT_EQ(search(r.pair), r.search) << r.pair;
    }
}

}  // namespace
}  // namespace quindarex::portfolio
