/*
 * Maps the statistics answer between its structs and JSON. The top record has four periods, each
 * read and written through the same PeriodStats table, which in turn nests a list of daily
 * records. A field added to PeriodStats therefore appears in all four periods at once, and as
 * Required it must be present in each of them.
 */
#include "commands/account/period_stats.hpp"

namespace quindarex::json {

using account::AnalyticsStats;
using account::DailyPnl;
using account::PeriodStats;

const RecordTable<DailyPnl>& Record<DailyPnl>::table() {
    using T = DailyPnl;
    // The profit is signed because a day can end in a loss; the trade count is unsigned, so a
    // negative count does not fit the member.
    static const RecordTable<T> t{"DailyPnl",
                                  RecordForm::Object,
                                  {
                                      field("date", Presence::Required, &T::date),
                                      field("profit_units", Presence::Required, &T::profit_units),
                                      field("trade_count", Presence::Required, &T::trade_count),
                                  }};
    return t;
}

const RecordTable<PeriodStats>& Record<PeriodStats>::table() {
    using T = PeriodStats;
    // The four Nullable figures stay apart from zero: an average profit of 0 is a result, null
    // means there is none. The exit reasons are a map, so their names are data and a new reason
    // needs no new field, but the map and the daily list must be present even when empty.
    static const RecordTable<T> t{
        "PeriodStats",
        RecordForm::Object,
        {
            field("total_trades", Presence::Required, &T::total_trades),
            field("winning_trades", Presence::Required, &T::winning_trades),
            field("losing_trades", Presence::Required, &T::losing_trades),
            field("open_trades", Presence::Required, &T::open_trades),
            field("total_profit_units", Presence::Required, &T::total_profit_units),
            field("total_volume_units", Presence::Required, &T::total_volume_units),
            field("best_trade_profit_units", Presence::Nullable, &T::best_trade_profit_units),
            field("worst_trade_profit_units", Presence::Nullable, &T::worst_trade_profit_units),
            field("avg_profit_units", Presence::Nullable, &T::avg_profit_units),
            field("avg_hold_time_seconds", Presence::Nullable, &T::avg_hold_time_seconds),
            field("exit_reason_counts", Presence::Required, &T::exit_reason_counts),
            field("daily_pnl", Presence::Required, &T::daily_pnl),
        }};
    return t;
}

const RecordTable<AnalyticsStats>& Record<AnalyticsStats>::table() {
    using T = AnalyticsStats;
    // The keys differ from the member names because a C++ identifier cannot start with a digit;
    // "24h" fills `day`, "7d" fills `week` and "30d" fills `month`. Swapping two members here
    // would still compile, since all four have the same type.
    static const RecordTable<T> t{"AnalyticsStats",
                                  RecordForm::Object,
                                  {
                                      field("24h", Presence::Required, &T::day),
                                      field("7d", Presence::Required, &T::week),
                                      field("30d", Presence::Required, &T::month),
                                      field("all", Presence::Required, &T::all),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_analytics_stats(const AnalyticsStats& s) { return json::write(s); }

}  // namespace quindarex::account
