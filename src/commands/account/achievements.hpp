#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"

namespace quindarex::account {

// One achievement as the service keeps it; `unlocked` and `unlocked_at` are passed on unrelated.
struct AchievementItem {
    std::string id;
    std::string category;
    std::string name;
    std::string description;
    std::string rarity;
    std::string icon;
    bool hidden = false;
    bool unlocked = false;
    std::optional<std::string> unlocked_at;
};

struct StreakInfo {
    std::int32_t current = 0;
    std::int32_t longest = 0;
    std::optional<std::string> last_trade_date;
};

struct AchievementSummary {
    std::uint64_t total = 0;
    std::uint64_t unlocked = 0;
};

struct AchievementsResponse {
    std::vector<AchievementItem> achievements;
    StreakInfo streak;
    AchievementSummary summary;
};

// Compact JSON in declared order: a missing `unlocked_at` leaves its key out, a missing `last_trade_date`
// is written as null.
std::string write_achievements(const AchievementsResponse& r);

}  // namespace quindarex::account

namespace quindarex::json {

template <>
struct Record<account::AchievementItem> {
    static const RecordTable<account::AchievementItem>& table();
};
template <>
struct Record<account::StreakInfo> {
    static const RecordTable<account::StreakInfo>& table();
};
template <>
struct Record<account::AchievementSummary> {
    static const RecordTable<account::AchievementSummary>& table();
};
template <>
struct Record<account::AchievementsResponse> {
    static const RecordTable<account::AchievementsResponse>& table();
};

}  // namespace quindarex::json
