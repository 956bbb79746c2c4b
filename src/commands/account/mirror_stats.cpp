/*
 * Maps the copied-trade figures between their structs and JSON. The response holds a list of
 * per-wallet records and one summary, each described by its own table, and json::write follows the
 * tables from the response inwards. The numbers pass through as the service gave them; no total or
 * rate is computed from the wallet list.
 */
#include "commands/account/mirror_stats.hpp"

namespace quindarex::json {

using account::MirrorStatsResponse;
using account::MirrorSummary;
using account::MirrorWalletStats;

const RecordTable<MirrorWalletStats>& Record<MirrorWalletStats>::table() {
    using T = MirrorWalletStats;
    // Best, worst and average are optional so that "no value" stays distinct from zero: a wallet
    // without a best trade gives null, while one whose best trade broke even gives 0. The counts
    // and totals have no such state and must be present.
    static const RecordTable<T> t{
        "MirrorWalletStats",
        RecordForm::Object,
        {
            field("mirror_source", Presence::Required, &T::mirror_source),
            field("total_trades", Presence::Required, &T::total_trades),
            field("winning_trades", Presence::Required, &T::winning_trades),
            field("losing_trades", Presence::Required, &T::losing_trades),
            field("total_profit_units", Presence::Required, &T::total_profit_units),
            field("total_volume_units", Presence::Required, &T::total_volume_units),
            field("best_trade_profit_units", Presence::Nullable, &T::best_trade_profit_units),
            field("worst_trade_profit_units", Presence::Nullable, &T::worst_trade_profit_units),
            field("avg_hold_time_seconds", Presence::Nullable, &T::avg_hold_time_seconds),
        }};
    return t;
}

const RecordTable<MirrorSummary>& Record<MirrorSummary>::table() {
    using T = MirrorSummary;
    // The rate is the one floating-point member among these records; the amounts stay 64-bit
    // integers, so they are not rounded on the way through.
    static const RecordTable<T> t{
        "MirrorSummary",
        RecordForm::Object,
        {
            field("total_mirrored_trades", Presence::Required, &T::total_mirrored_trades),
            field("total_mirrored_profit_units", Presence::Required, &T::total_mirrored_profit_units),
            field("mirror_win_rate_pct", Presence::Required, &T::mirror_win_rate_pct),
        }};
    return t;
}

const RecordTable<MirrorStatsResponse>& Record<MirrorStatsResponse>::table() {
    using T = MirrorStatsResponse;
    // The summary is required even when `wallets` is an empty list.
    static const RecordTable<T> t{"MirrorStatsResponse",
                                  RecordForm::Object,
                                  {
                                      field("wallets", Presence::Required, &T::wallets),
                                      field("summary", Presence::Required, &T::summary),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_mirror_stats(const MirrorStatsResponse& r) { return json::write(r); }

}  // namespace quindarex::account
