/*
 * Maps the achievements answer between its structs and JSON. For each struct a table ties the JSON
 * keys to the members and says which values may be absent. The response's table nests the items,
 * the streak and the summary, whose own tables are found through their Record specialisations.
 * Since the fields are written in the order listed, moving a field line changes the output text.
 */
#include "commands/account/achievements.hpp"

namespace quindarex::json {

using account::AchievementItem;
using account::AchievementsResponse;
using account::AchievementSummary;
using account::StreakInfo;

const RecordTable<AchievementItem>& Record<AchievementItem>::table() {
    using T = AchievementItem;
    // A function-local static is built on the first call, with initialisation that is thread-safe
    // by the language rules, and then shared by later callers. It lives until the program ends, so
    // the returned reference stays valid.
    static const RecordTable<T> t{"AchievementItem",
                                  RecordForm::Object,
                                  {
                                      field("id", Presence::Required, &T::id),
                                      field("category", Presence::Required, &T::category),
                                      field("name", Presence::Required, &T::name),
                                      field("description", Presence::Required, &T::description),
                                      field("rarity", Presence::Required, &T::rarity),
                                      field("icon", Presence::Required, &T::icon),
                                      field("hidden", Presence::Required, &T::hidden),
                                      field("unlocked", Presence::Required, &T::unlocked),
                                      field("unlocked_at", Presence::Nullable, &T::unlocked_at).omitted_when_absent(),
                                  }};
    return t;
}

const RecordTable<StreakInfo>& Record<StreakInfo>::table() {
    using T = StreakInfo;
    // Without omitted_when_absent(), an absent date keeps its key, unlike `unlocked_at` in the
    // item table. Adding the call here would change the shape the reader of the output sees.
    static const RecordTable<T> t{"StreakInfo",
                                  RecordForm::Object,
                                  {
                                      field("current", Presence::Required, &T::current),
                                      field("longest", Presence::Required, &T::longest),
                                      field("last_trade_date", Presence::Nullable, &T::last_trade_date),
                                  }};
    return t;
}

const RecordTable<AchievementSummary>& Record<AchievementSummary>::table() {
    using T = AchievementSummary;
    // Both counts are taken from the answer and not recomputed from the list, so they may differ
    // from what counting the items would give.
    static const RecordTable<T> t{"AchievementSummary",
                                  RecordForm::Object,
                                  {
                                      field("total", Presence::Required, &T::total),
                                      field("unlocked", Presence::Required, &T::unlocked),
                                  }};
    return t;
}

const RecordTable<AchievementsResponse>& Record<AchievementsResponse>::table() {
    using T = AchievementsResponse;
    // An empty achievements list still satisfies Required; what matters is that the key is there.
    static const RecordTable<T> t{"AchievementsResponse",
                                  RecordForm::Object,
                                  {
                                      field("achievements", Presence::Required, &T::achievements),
                                      field("streak", Presence::Required, &T::streak),
                                      field("summary", Presence::Required, &T::summary),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_achievements(const AchievementsResponse& r) { return json::write(r); }

}  // namespace quindarex::account
