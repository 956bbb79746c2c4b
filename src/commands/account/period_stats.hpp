#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/write.hpp"

namespace quindarex::account {

// One day of a period, as the service reports it.
struct DailyPnl {
    std::string date;
    std::int64_t profit_units = 0;
    std::uint32_t trade_count = 0;
};

// The results of one period; amounts in the service's units, passed through unread.
struct PeriodStats {
    std::uint32_t total_trades = 0;
    std::uint32_t winning_trades = 0;
    std::uint32_t losing_trades = 0;
    std::uint32_t open_trades = 0;
    std::int64_t total_profit_units = 0;
    std::int64_t total_volume_units = 0;
    std::optional<std::int64_t> best_trade_profit_units;
    std::optional<std::int64_t> worst_trade_profit_units;
    std::optional<std::int64_t> avg_profit_units;
    std::optional<std::uint32_t> avg_hold_time_seconds;
    std::map<std::string, std::uint32_t> exit_reason_counts;
    std::vector<DailyPnl> daily_pnl;
};

// The answer of the statistics request: one record per period.
struct AnalyticsStats {
    PeriodStats day;    // "24h"
    PeriodStats week;   // "7d"
    PeriodStats month;  // "30d"
    PeriodStats all;    // "all"
};

// Written compactly in declared order, absent optionals as null; exit reasons in ascending key order.
std::string write_analytics_stats(const AnalyticsStats& s);

}  // namespace quindarex::account

namespace quindarex::json {

template <>
struct Record<account::DailyPnl> {
    static const RecordTable<account::DailyPnl>& table();
};
template <>
struct Record<account::PeriodStats> {
    static const RecordTable<account::PeriodStats>& table();
};
template <>
struct Record<account::AnalyticsStats> {
    static const RecordTable<account::AnalyticsStats>& table();
};

}  // namespace quindarex::json
