/*
 * Checks the pure functions behind the trade and token search commands, with no server or shared
 * state. The request builders are compared as exact text, which fixes key order and number form as
 * well as content. The sell amount is tried at the limits of 64 bits, and the token list reader is
 * tried with entries it must keep, fill in or drop, then joined with its writer in a round trip.
 */
#include <gtest/gtest.h>

#include <limits>

#include "commands/swap/swap_token.hpp"
#include "commands/swap/trade_request.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"

namespace quindarex::swap {
namespace {

TEST(TradeBodies, KeysGoOutSortedAndAWholeAmountKeepsItsPoint) {
    // The amount is a floating-point value, so 1.0 is written as 1.0 and not as 1.
    EXPECT_EQ(quick_buy_body("Mint1", 1.0, "SOL", 300, "Wal1", "rpc", 5000),
              R"({"amount":1.0,"input":"SOL","mint":"Mint1","send_mode":"rpc","slippage_bps":300,)"
              R"("tip_lamports":5000,"user_pubkey":"Wal1"})");
    // The order is send mode, tip, slippage. The last two are both plain numbers, so swapping them
    // would still compile; the body below shows which is which.
    const TradeSettings settings{"helius_sender", 1000000, 4000};
    // This is 2^64 - 1. A double has 53 bits of precision and would change the last digits, so the
    // amount has to stay an integer all the way.
    EXPECT_EQ(buy_more_body("Mint2", 18446744073709551615ull, "Wal2", settings),
              R"({"amount_in_total":18446744073709551615,"input":"SOL","mint":"Mint2","send_mode":"helius_sender",)"
              R"("slippage_bps":4000,"tip_lamports":1000000,"user_pubkey":"Wal2"})");
}

TEST(TradeBodies, SellBodyCarriesTheMarketContextOnlyWhenThePositionHasOne) {
    const TradeSettings settings{"rpc", 7, 150};
    auto without = partial_sell_body("M", 42, std::nullopt, "W", settings);
    // Without a context the key is absent altogether, not null: seven members here, eight below.
    EXPECT_EQ(json::parse(without)->members().size(), 7u);
    EXPECT_EQ(without, R"({"amount_tokens":42,"mint":"M","output":"SOL","send_mode":"rpc","slippage_bps":150,)"
                       R"("tip_lamports":7,"user_pubkey":"W"})");
    // The keys are given out of order on purpose; the nested object must come out sorted too.
    auto ctx = json::parse(R"({"pumpswap":{"pool":"P"},"market_type":"pump_swap"})");
    auto with = json::parse(partial_sell_body("M", 42, *ctx, "W", settings));
    EXPECT_EQ(with->members().size(), 8u);
    EXPECT_EQ(json::dump(*with->find("market_context")), R"({"market_type":"pump_swap","pumpswap":{"pool":"P"}})");
}

TEST(SellAmount, FormsTheProductInOneHundredTwentyEightBits) {
    // The largest value times 100 does not fit in 64 bits. Wrapped, it would become 2^64 - 100,
    // and dividing by 100 would give 184467440737095515 instead of the full amount.
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t tokens;
        std::uint32_t pct;
        std::uint64_t expected;
    };
    // The result is rounded down: 3 * 33 = 99 gives 0, and 3 * 34 = 102 gives 1.
    const Case cases[] = {
        {max, 100, max},
        {max, 99, 18262276632972456098ull},  // floor((2^64 - 1) * 99 / 100)
        {max, 1, 184467440737095516ull},
        {3, 33, 0},
        {3, 34, 1},
        {1000, 25, 250},
        {0, 100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sell_amount(c.tokens, c.pct), c.expected) << c.tokens << " x " << c.pct;
    }
}

TEST(TokenSearchResults, MissingMembersTakeDefaultsAndANullPictureIsNone) {
    // The first entry has its members in another order and one that is unknown, which is ignored.
    // The second has nothing but an address.
    auto ok = read_token_search_results(
        R"([{"address":"A1","extra":[1],"logoURI":"u","decimals":6,"symbol":"S","name":"N"},{"address":"A2"},)"
        R"({"address":"A3","name":"Three","symbol":"T3","decimals":9,"logoURI":null}])");
    ASSERT_EQ(ok.size(), 3u);
    EXPECT_EQ(ok[0], (SwapToken{"A1", "N", "S", 6, "u"}));
    EXPECT_EQ(ok[1], (SwapToken{"A2", "", "", 0, std::nullopt}));
    EXPECT_EQ(ok[2], (SwapToken{"A3", "Three", "T3", 9, std::nullopt}));
    // The writer keeps a fixed order of members, not the sorted one of the trade bodies, and
    // writes a missing picture as null. The reader takes that null back as none, which makes the
    // round trip exact.
    EXPECT_EQ(write_token_search_results(ok),
              R"([{"address":"A1","name":"N","symbol":"S","decimals":6,"logoURI":"u"},)"
              R"({"address":"A2","name":"","symbol":"","decimals":0,"logoURI":null},)"
              R"({"address":"A3","name":"Three","symbol":"T3","decimals":9,"logoURI":null}])");
    EXPECT_EQ(read_token_search_results(write_token_search_results(ok)), ok);
    EXPECT_EQ(write_token_search_results({}), "[]");
}

TEST(TokenSearchResults, AnEntryThatCannotBeReadIsLeftOutAloneAndAnAnswerThatIsNoListGivesNone) {
    // Each entry beside one good entry on either side: only the good ones stay, in their order.
    const char* bad_entries[] = {
        R"({"name":"no address"})",
        R"({"address":"A1","decimals":256})",
        R"({"address":"A1","decimals":-1})",
        R"({"address":"A1","decimals":1.5})",
        R"({"address":"A1","name":null})",
        R"({"address":"A1","symbol":5})",
        R"({"address":"A1","logoURI":7})",
        R"({"address":"A1","address":"A2"})",
        R"("text")",
        "null",
    };
    for (const char* entry : bad_entries) {
        // The good entry after the bad one shows that reading goes on past it.
        const std::string body =
            std::string(R"([{"address":"G1","logoURI":null},)") + entry + R"(,{"address":"G2","logoURI":"p"}])";
        auto kept = read_token_search_results(body);
        ASSERT_EQ(kept.size(), 2u) << body;
        EXPECT_EQ(kept[0], (SwapToken{"G1", "", "", 0, std::nullopt})) << body;
        EXPECT_EQ(kept[1], (SwapToken{"G2", "", "", 0, "p"})) << body;
    }

    // A single object, a bare value and broken or empty text all give an empty list and not an
    // exception.
    const char* no_list[] = {R"({"address":"A1"})", R"("text")", "not json", "", "[", "null"};
    for (const char* body : no_list) {
        EXPECT_TRUE(read_token_search_results(body).empty()) << body;
    }
}

}  // namespace
}  // namespace quindarex::swap
