#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"

namespace quindarex::account {

// The figures of one mirrored source wallet, as the service counts them.
struct MirrorWalletStats {
    std::string mirror_source;
    std::int64_t total_trades = 0;
    std::int64_t winning_trades = 0;
    std::int64_t losing_trades = 0;
    std::int64_t total_profit_units = 0;
    std::int64_t total_volume_units = 0;
    std::optional<std::int64_t> best_trade_profit_units;
    std::optional<std::int64_t> worst_trade_profit_units;
    std::optional<std::int64_t> avg_hold_time_seconds;
};

struct MirrorSummary {
    std::int64_t total_mirrored_trades = 0;
    std::int64_t total_mirrored_profit_units = 0;
    double mirror_win_rate_pct = 0.0;
};

struct MirrorStatsResponse {
    std::vector<MirrorWalletStats> wallets;
    MirrorSummary summary;
};

// Compact JSON in declared order, absent optionals as null, the percentage always as a floating-point number.
std::string write_mirror_stats(const MirrorStatsResponse& r);

}  // namespace quindarex::account

namespace quindarex::json {

template <>
struct Record<account::MirrorWalletStats> {
    static const RecordTable<account::MirrorWalletStats>& table();
};
template <>
struct Record<account::MirrorSummary> {
    static const RecordTable<account::MirrorSummary>& table();
};
template <>
struct Record<account::MirrorStatsResponse> {
    static const RecordTable<account::MirrorStatsResponse>& table();
};

}  // namespace quindarex::json
