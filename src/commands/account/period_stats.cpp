#include "commands/account/period_stats.hpp"

namespace quindarex::json {

using account::AnalyticsStats;
using account::DailyPnl;
using account::PeriodStats;

Result<DailyPnl> Reader<DailyPnl>::read(const Value& v) {
    static const std::vector<RecordField<DailyPnl>> fields = {
        field("date", Presence::Required, &DailyPnl::date),
        field("profit_units", Presence::Required, &DailyPnl::profit_units),
        field("trade_count", Presence::Required, &DailyPnl::trade_count),
    };
    return read_object_record(v, "DailyPnl", fields, DailyPnl{});
}

Result<PeriodStats> Reader<PeriodStats>::read(const Value& v) {
    static const std::vector<RecordField<PeriodStats>> fields = {
        field("total_trades", Presence::Required, &PeriodStats::total_trades),
        field("winning_trades", Presence::Required, &PeriodStats::winning_trades),
        field("losing_trades", Presence::Required, &PeriodStats::losing_trades),
        field("open_trades", Presence::Required, &PeriodStats::open_trades),
        field("total_profit_units", Presence::Required, &PeriodStats::total_profit_units),
        field("total_volume_units", Presence::Required, &PeriodStats::total_volume_units),
        field("best_trade_profit_units", Presence::Nullable, &PeriodStats::best_trade_profit_units),
        field("worst_trade_profit_units", Presence::Nullable, &PeriodStats::worst_trade_profit_units),
        field("avg_profit_units", Presence::Nullable, &PeriodStats::avg_profit_units),
        field("avg_hold_time_seconds", Presence::Nullable, &PeriodStats::avg_hold_time_seconds),
        field("exit_reason_counts", Presence::Required, &PeriodStats::exit_reason_counts),
        field("daily_pnl", Presence::Required, &PeriodStats::daily_pnl),
    };
    return read_object_record(v, "PeriodStats", fields, PeriodStats{});
}

Result<AnalyticsStats> Reader<AnalyticsStats>::read(const Value& v) {
    static const std::vector<RecordField<AnalyticsStats>> fields = {
        field("24h", Presence::Required, &AnalyticsStats::day),
        field("7d", Presence::Required, &AnalyticsStats::week),
        field("30d", Presence::Required, &AnalyticsStats::month),
        field("all", Presence::Required, &AnalyticsStats::all),
    };
    return read_object_record(v, "AnalyticsStats", fields, AnalyticsStats{});
}

}  // namespace quindarex::json

namespace quindarex::account {

namespace {

void write_period_stats(json::Writer& w, const PeriodStats& p) {
    w.begin_object();
    w.key("total_trades").uinteger(p.total_trades);
    w.key("winning_trades").uinteger(p.winning_trades);
    w.key("losing_trades").uinteger(p.losing_trades);
    w.key("open_trades").uinteger(p.open_trades);
    w.key("total_profit_units").integer(p.total_profit_units);
    w.key("total_volume_units").integer(p.total_volume_units);
    w.key("best_trade_profit_units").nullable(p.best_trade_profit_units);
    w.key("worst_trade_profit_units").nullable(p.worst_trade_profit_units);
    w.key("avg_profit_units").nullable(p.avg_profit_units);
    w.key("avg_hold_time_seconds").nullable(p.avg_hold_time_seconds);
    w.key("exit_reason_counts").begin_object();
    for (const auto& [reason, count] : p.exit_reason_counts) w.key(reason).uinteger(count);
    w.end_object();
    w.key("daily_pnl").begin_array();
    for (const auto& d : p.daily_pnl) {
        w.begin_object();
        w.key("date").string(d.date);
        w.key("profit_units").integer(d.profit_units);
        w.key("trade_count").uinteger(d.trade_count);
        w.end_object();
    }
    w.end_array();
    w.end_object();
}

}  // namespace

std::string write_analytics_stats(const AnalyticsStats& s) {
    json::Writer w;
    w.begin_object();
    w.key("24h");
    write_period_stats(w, s.day);
    w.key("7d");
    write_period_stats(w, s.week);
    w.key("30d");
    write_period_stats(w, s.month);
    w.key("all");
    write_period_stats(w, s.all);
    w.end_object();
    return w.take();
}

}  // namespace quindarex::account
