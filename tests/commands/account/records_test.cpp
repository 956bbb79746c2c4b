/*
 * Checks that JSON text for the account statistics records survives a read followed by a write
 * byte for byte. The sample texts are kept as constants so that larger records can embed them, and
 * a table pairs each text with the instantiation of read_and_write for its record type. One loop
 * runs the table and compares the output with the input as plain strings, so member order, escapes
 * and number spelling count as much as the values do.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/account/achievements.hpp"
#include "commands/account/insights.hpp"
#include "commands/account/mirror_stats.hpp"
#include "commands/account/period_stats.hpp"
#include "commands/account/trade_history.hpp"
#include "core/json/parse.hpp"
#include "tests/support/record_trip.hpp"

namespace quindarex::account {
namespace {

using test::read_and_write;

// One row of the table. Instantiations of read_and_write for different records share the signature
// of trip, so a plain function pointer lets them sit in one vector.
struct Case {
    const char* name;
    std::string (*trip)(const std::string&);
    std::string text;  // in the written form
};

// Holds the limits of the integer types: 9223372036854775807 and -9223372036854775808 are the ends
// of the signed 64-bit range, and 4294967295 is the largest unsigned 32-bit value. A detour
// through double would round the first to 9223372036854775808 and change the text. The null
// average has to come back as null, not disappear.
const std::string kPeriod =
    R"({"total_trades":12,"winning_trades":7,"losing_trades":4,"open_trades":1,"total_profit_units":-2500000,)"
    R"("total_volume_units":90000000000,"best_trade_profit_units":9223372036854775807,)"
    R"("worst_trade_profit_units":-9223372036854775808,"avg_profit_units":null,"avg_hold_time_seconds":4294967295,)"
    R"("exit_reason_counts":{"deadline":1,"stop_loss":4},"daily_pnl":[{"date":"2026-12-14","profit_units":-3,)"
    R"("trade_count":5}]})";
// The percentages pin how doubles are spelled: 25.0 keeps its fraction, 1e-7 has no padded
// exponent and 1.5e+308 keeps the plus sign. Writing 25 or 1e-07 would be the same number but
// would fail the text comparison.
const std::string kTrade =
    R"({"id":-1,"session_id":2,"position_id":3,"wallet_pubkey":"W","mint":"M","entry_quote_units":1000000000,)"
    R"("exit_quote_units":null,"profit_quote_units":-250000000,"tokens":5000,"exit_reason":"target_profit",)"
    R"("market_kind":null,"strategy_target_profit_pct":25.0,"strategy_stop_loss_pct":1e-7,)"
    R"("strategy_trailing_stop_pct":1.5e+308,"opened_at":"2026-12-15T00:00:00Z","closed_at":null})";
const std::string kMirrorWallet =
    R"({"mirror_source":"S","total_trades":10,"winning_trades":6,"losing_trades":3,"total_profit_units":-120,)"
    R"("total_volume_units":5000,"best_trade_profit_units":300,"worst_trade_profit_units":null,)"
    R"("avg_hold_time_seconds":95})";

// The statistics records each have one table that reads them and writes them: what one writes reads back
// as the same record and writes the same text again (member order, number forms, null or left out).
TEST(AccountRecords, TheWrittenFormReadsBackAndWritesTheSameText) {
    // Absent values take two forms here: a missing suggestion or unlocked_at is left out, while a
    // missing last_trade_date or total is written as null. The rows also cover escaped quotes and
    // control characters, an emoji kept as raw UTF-8, and 18446744073709551615, which fits only an
    // unsigned 64-bit count.
    const std::vector<Case> cases = {
        {"insight with a suggestion", read_and_write<TradeInsight>,
         R"({"id":"i","title":"t","body":"line \"one\"\n\u0001","severity":"warning","suggestion":"s"})"},
        {"insight without one", read_and_write<TradeInsight>, R"({"id":"i","title":"","body":"b","severity":"info"})"},
        {"insights", read_and_write<InsightsResponse>,
         R"({"insights":[{"id":"a","title":"t","body":"b","severity":"s"}]})"},
        {"no insights", read_and_write<InsightsResponse>, R"({"insights":[]})"},
        {"achievement unlocked", read_and_write<AchievementItem>,
         R"({"id":"first","category":"trading","name":"First","description":"d","rarity":"common","icon":"🎯",)"
         R"("hidden":false,"unlocked":true,"unlocked_at":"2026-12-01"})"},
        {"achievement locked", read_and_write<AchievementItem>,
         R"({"id":"x","category":"c","name":"n","description":"","rarity":"r","icon":"i","hidden":true,)"
         R"("unlocked":false})"},
        {"streak without a date", read_and_write<StreakInfo>,
         R"({"current":2147483647,"longest":-2147483648,"last_trade_date":null})"},
        {"streak with a date", read_and_write<StreakInfo>, R"({"current":0,"longest":0,"last_trade_date":"d"})"},
        {"summary", read_and_write<AchievementSummary>, R"({"total":18446744073709551615,"unlocked":0})"},
        {"achievements", read_and_write<AchievementsResponse>,
         R"({"achievements":[],"streak":{"current":1,"longest":2,"last_trade_date":null},)"
         R"("summary":{"total":3,"unlocked":1}})"},
        {"day", read_and_write<DailyPnl>,
         R"({"date":"2026-12-15","profit_units":-9223372036854775808,"trade_count":0})"},
        {"period", read_and_write<PeriodStats>, kPeriod},
        {"stats", read_and_write<AnalyticsStats>,
         R"({"24h":)" + kPeriod + R"(,"7d":)" + kPeriod + R"(,"30d":)" + kPeriod + R"(,"all":)" + kPeriod + "}"},
        {"mirror wallet", read_and_write<MirrorWalletStats>, kMirrorWallet},
        {"mirror summary", read_and_write<MirrorSummary>,
         R"({"total_mirrored_trades":0,"total_mirrored_profit_units":-1,"mirror_win_rate_pct":33.3})"},
        {"mirror stats", read_and_write<MirrorStatsResponse>,
         R"({"wallets":[)" + kMirrorWallet +
             R"(],"summary":{"total_mirrored_trades":10,"total_mirrored_profit_units":-120,)"
             R"("mirror_win_rate_pct":50.0}})"},
        {"trade", read_and_write<TradeHistoryItem>, kTrade},
        {"history", read_and_write<TradeHistoryResponse>, R"({"trades":[)" + kTrade + R"(],"total":1})"},
        {"history without a total", read_and_write<TradeHistoryResponse>, R"({"trades":[],"total":null})"},
    };
    for (const auto& c : cases) {
        // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
        // failed.
        EXPECT_EQ(c.trip(c.text), c.text) << c.name;
    }
}

}  // namespace
}  // namespace quindarex::account
