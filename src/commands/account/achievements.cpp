#include "commands/account/achievements.hpp"

#include "core/json/write.hpp"

namespace quindarex::json {

using account::AchievementItem;
using account::AchievementsResponse;
using account::AchievementSummary;
using account::StreakInfo;

Result<AchievementItem> Reader<AchievementItem>::read(const Value& v) {
    using T = AchievementItem;
    static const std::vector<RecordField<T>> fields = {
        field("id", Presence::Required, &T::id),
        field("category", Presence::Required, &T::category),
        field("name", Presence::Required, &T::name),
        field("description", Presence::Required, &T::description),
        field("rarity", Presence::Required, &T::rarity),
        field("icon", Presence::Required, &T::icon),
        field("hidden", Presence::Required, &T::hidden),
        field("unlocked", Presence::Required, &T::unlocked),
        field("unlocked_at", Presence::Nullable, &T::unlocked_at),
    };
    return read_object_record(v, "AchievementItem", fields, T{});
}

Result<StreakInfo> Reader<StreakInfo>::read(const Value& v) {
    static const std::vector<RecordField<StreakInfo>> fields = {
        field("current", Presence::Required, &StreakInfo::current),
        field("longest", Presence::Required, &StreakInfo::longest),
        field("last_trade_date", Presence::Nullable, &StreakInfo::last_trade_date),
    };
    return read_object_record(v, "StreakInfo", fields, StreakInfo{});
}

Result<AchievementSummary> Reader<AchievementSummary>::read(const Value& v) {
    static const std::vector<RecordField<AchievementSummary>> fields = {
        field("total", Presence::Required, &AchievementSummary::total),
        field("unlocked", Presence::Required, &AchievementSummary::unlocked),
    };
    return read_object_record(v, "AchievementSummary", fields, AchievementSummary{});
}

Result<AchievementsResponse> Reader<AchievementsResponse>::read(const Value& v) {
    using T = AchievementsResponse;
    static const std::vector<RecordField<T>> fields = {
        field("achievements", Presence::Required, &T::achievements),
        field("streak", Presence::Required, &T::streak),
        field("summary", Presence::Required, &T::summary),
    };
    return read_object_record(v, "AchievementsResponse", fields, T{});
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_achievements(const AchievementsResponse& r) {
    json::Writer w;
    w.begin_object();
    w.key("achievements").begin_array();
    for (const auto& a : r.achievements) {
        w.begin_object();
        w.key("id").string(a.id);
        w.key("category").string(a.category);
        w.key("name").string(a.name);
        w.key("description").string(a.description);
        w.key("rarity").string(a.rarity);
        w.key("icon").string(a.icon);
        w.key("hidden").boolean(a.hidden);
        w.key("unlocked").boolean(a.unlocked);
        if (a.unlocked_at) w.key("unlocked_at").string(*a.unlocked_at);
        w.end_object();
    }
    w.end_array();
    w.key("streak").begin_object();
    w.key("current").integer(r.streak.current);
    w.key("longest").integer(r.streak.longest);
    w.key("last_trade_date").nullable(r.streak.last_trade_date);
    w.end_object();
    w.key("summary").begin_object();
    w.key("total").uinteger(r.summary.total);
    w.key("unlocked").uinteger(r.summary.unlocked);
    w.end_object();
    w.end_object();
    return w.take();
}

}  // namespace quindarex::account
