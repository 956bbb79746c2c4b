#include "commands/account/mirror_stats.hpp"

#include "core/json/write.hpp"

namespace quindarex::json {

using account::MirrorStatsResponse;
using account::MirrorSummary;
using account::MirrorWalletStats;

Result<MirrorWalletStats> Reader<MirrorWalletStats>::read(const Value& v) {
    using T = MirrorWalletStats;
    static const std::vector<RecordField<T>> fields = {
        field("mirror_source", Presence::Required, &T::mirror_source),
        field("total_trades", Presence::Required, &T::total_trades),
        field("winning_trades", Presence::Required, &T::winning_trades),
        field("losing_trades", Presence::Required, &T::losing_trades),
        field("total_profit_units", Presence::Required, &T::total_profit_units),
        field("total_volume_units", Presence::Required, &T::total_volume_units),
        field("best_trade_profit_units", Presence::Nullable, &T::best_trade_profit_units),
        field("worst_trade_profit_units", Presence::Nullable, &T::worst_trade_profit_units),
        field("avg_hold_time_seconds", Presence::Nullable, &T::avg_hold_time_seconds),
    };
    return read_object_record(v, "MirrorWalletStats", fields, T{});
}

Result<MirrorSummary> Reader<MirrorSummary>::read(const Value& v) {
    using T = MirrorSummary;
    static const std::vector<RecordField<T>> fields = {
        field("total_mirrored_trades", Presence::Required, &T::total_mirrored_trades),
        field("total_mirrored_profit_units", Presence::Required, &T::total_mirrored_profit_units),
        field("mirror_win_rate_pct", Presence::Required, &T::mirror_win_rate_pct),
    };
    return read_object_record(v, "MirrorSummary", fields, T{});
}

Result<MirrorStatsResponse> Reader<MirrorStatsResponse>::read(const Value& v) {
    using T = MirrorStatsResponse;
    static const std::vector<RecordField<T>> fields = {
        field("wallets", Presence::Required, &T::wallets),
        field("summary", Presence::Required, &T::summary),
    };
    return read_object_record(v, "MirrorStatsResponse", fields, T{});
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_mirror_stats(const MirrorStatsResponse& r) {
    json::Writer w;
    w.begin_object();
    w.key("wallets").begin_array();
    for (const auto& m : r.wallets) {
        w.begin_object();
        w.key("mirror_source").string(m.mirror_source);
        w.key("total_trades").integer(m.total_trades);
        w.key("winning_trades").integer(m.winning_trades);
        w.key("losing_trades").integer(m.losing_trades);
        w.key("total_profit_units").integer(m.total_profit_units);
        w.key("total_volume_units").integer(m.total_volume_units);
        w.key("best_trade_profit_units").nullable(m.best_trade_profit_units);
        w.key("worst_trade_profit_units").nullable(m.worst_trade_profit_units);
        w.key("avg_hold_time_seconds").nullable(m.avg_hold_time_seconds);
        w.end_object();
    }
    w.end_array();
    w.key("summary").begin_object();
    w.key("total_mirrored_trades").integer(r.summary.total_mirrored_trades);
    w.key("total_mirrored_profit_units").integer(r.summary.total_mirrored_profit_units);
    w.key("mirror_win_rate_pct").floating(r.summary.mirror_win_rate_pct);
    w.end_object();
    w.end_object();
    return w.take();
}

}  // namespace quindarex::account
