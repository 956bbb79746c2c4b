/*
 * Checks how settings are turned into the messages sent to the stream. strategy_to_msg() folds
 * each on/off switch and its percentage into one number, with 0 for a trigger that is off.
 * watch_wallets_to_msg() keeps one entry for each wallet and attaches an auto-buy only when the
 * rules allow it, with amounts converted by to_whole_units().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stream_settings/strategy_to_msg.hpp"
#include "stream_settings/watch_wallets_to_msg.hpp"

namespace quindarex {
namespace {

namespace sp = stream_protocol;

TEST(StrategyToMsg, SwitchedOffTriggersTravelAsZeroAndTheLadderAsItStands) {
    StrategyConfig s;
    s.target_profit_enabled = false;
    s.target_profit_pct = 30;
    s.stop_loss_enabled = true;
    s.stop_loss_pct = 7;
    s.trailing_stop_enabled = false;
    s.trailing_stop_pct = 10;
    // The second level is nonsense on purpose: levels are passed on as they stand, neither dropped
    // nor clamped.
    s.take_profit_levels = {{50, 25, 0}, {-1, 200, std::nan("")}};
    s.liquidity_guard = true;
    s.breakeven_trail_enabled = false;
    s.breakeven_trail_pct = 20;
    auto m = strategy_to_msg(s, true);
    EXPECT_EQ(m.target_profit_pct, 0.0);
    EXPECT_EQ(m.stop_loss_pct, 7.0);
    EXPECT_EQ(m.trailing_stop_pct, 0.0);
    EXPECT_TRUE(m.sell_on_graduation);
    ASSERT_EQ(m.take_profit_levels.size(), 2u);
    EXPECT_EQ(m.take_profit_levels[0], (sp::TakeProfitLevelMsg{50, 25, 0}));
    // NaN is unequal to itself, so this level cannot be compared as a whole record and is checked
    // member by member.
    EXPECT_EQ(m.take_profit_levels[1].profit_pct, -1.0);
    EXPECT_TRUE(std::isnan(m.take_profit_levels[1].trailing_stop_pct));
    EXPECT_TRUE(m.liquidity_guard);
    EXPECT_EQ(m.breakeven_trail_pct, 0.0);

    // Only the switches change; the percentages set above must now come through.
    s.target_profit_enabled = s.trailing_stop_enabled = s.breakeven_trail_enabled = true;
    s.stop_loss_enabled = false;
    m = strategy_to_msg(s, false);
    EXPECT_EQ(m.target_profit_pct, 30.0);
    EXPECT_EQ(m.stop_loss_pct, 0.0);
    EXPECT_EQ(m.trailing_stop_pct, 10.0);
    EXPECT_EQ(m.breakeven_trail_pct, 20.0);
    EXPECT_FALSE(m.sell_on_graduation);
}

TEST(WatchWalletsToMsg, AutoBuyRules) {
    struct Case {
        double buy, usd1;
        bool enabled, mirror;
        std::optional<sp::AutoBuyConfigMsg> expected;
    };
    const double nan = std::nan("");
    // The first amount is scaled by 1e9, so 0.1 gives 100000000, and the second by 1e6, so 5 gives
    // 5000000. The second is sent only with mirror on and above zero. One usable amount is enough,
    // and an unusable first amount then travels as 0. With none, or with enabled off, there is no
    // auto-buy.
    const Case cases[] = {
        {0.1, 5, true, false, sp::AutoBuyConfigMsg{"W", 100000000, std::nullopt}},
        {0.1, 5, true, true, sp::AutoBuyConfigMsg{"W", 100000000, 5000000}},
        {0, 5, true, true, sp::AutoBuyConfigMsg{"W", 0, 5000000}},
        {0, 5, true, false, std::nullopt},
        {0.1, 0, true, true, sp::AutoBuyConfigMsg{"W", 100000000, std::nullopt}},
        {2, 5, false, true, std::nullopt},
        {-1, -1, true, true, std::nullopt},
        {nan, nan, true, true, std::nullopt},
        {nan, 1, true, true, sp::AutoBuyConfigMsg{"W", 0, 1000000}},
        {1e30, 1e30, true, true, sp::AutoBuyConfigMsg{"W", UINT64_MAX, UINT64_MAX}},
        {0.0000000019, 0, true, false, sp::AutoBuyConfigMsg{"W", 1, std::nullopt}},
    };
    for (const auto& c : cases) {
        WatchWalletConfig w{"P", "label", c.buy, c.usd1, c.enabled};
        auto out = watch_wallets_to_msg({w}, std::string("W"), c.mirror);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].pubkey, "P");
        EXPECT_EQ(out[0].auto_buy, c.expected) << c.buy << " " << c.usd1 << " " << c.enabled << " " << c.mirror;
    }
    // Without a wallet to buy from, the watched wallets are still sent, in order, but none has an
    // auto-buy.
    auto none = watch_wallets_to_msg({WatchWalletConfig{"A", {}, 1, 1, true}, WatchWalletConfig{"B", {}, 1, 1, true}},
                                     std::nullopt, true);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1].pubkey, "B");
    EXPECT_FALSE(none[0].auto_buy || none[1].auto_buy);
}

TEST(WatchWalletsToMsg, WholeUnitsTruncateAndSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(to_whole_units(1.9999999999, 1), 1u);
    EXPECT_EQ(to_whole_units(-0.5, 1e9), 0u);
    EXPECT_EQ(to_whole_units(-inf, 1e9), 0u);
    EXPECT_EQ(to_whole_units(std::nan(""), 1e9), 0u);
    EXPECT_EQ(to_whole_units(inf, 1e9), UINT64_MAX);
    // 2^64 is the first double that no longer fits. Converting it directly would be undefined in
    // C++, so the bound has to be tested before the cast.
    EXPECT_EQ(to_whole_units(18446744073709551616.0, 1), UINT64_MAX);
    // This is 2^64 - 2048, the largest double below the bound, and it must pass unchanged.
    EXPECT_EQ(to_whole_units(18446744073709549568.0, 1), 18446744073709549568u);
    EXPECT_EQ(to_whole_units(1.5, 1e6), 1500000u);
}

}  // namespace
}  // namespace quindarex
