#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/account/achievements.hpp"
#include "commands/account/insights.hpp"
#include "commands/account/mirror_stats.hpp"
#include "commands/account/period_stats.hpp"
#include "commands/account/trade_history.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "maker_api/api.hpp"
#include "state/app_state.hpp"

// The account's statistics as the maker's API computes them; nothing is kept or cached here.
namespace quindarex::account {

inline constexpr std::uint32_t kHistoryDefaultLimit = 50;
inline constexpr std::uint32_t kHistoryMaxLimit = 200;
inline constexpr const char* kDefaultInsightsPeriod = "30d";

// The filters of one history page, as the interface gives them.
struct HistoryFilter {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> offset;
    std::optional<std::string> mint;
    std::optional<std::string> wallet;
};

// limit (default 50, at most 200), offset (default 0), then mint and wallet when given, texts unchanged.
QueryPairs history_query(const HistoryFilter& filter);

Task<Result<AnalyticsStats>> fetch_stats(SharedStatePtr state);
Task<Result<TradeHistoryResponse>> fetch_history(SharedStatePtr state, HistoryFilter filter);
Task<Result<InsightsResponse>> fetch_insights(SharedStatePtr state, std::optional<std::string> period);
Task<Result<AchievementsResponse>> fetch_achievements(SharedStatePtr state);
Task<Result<MirrorStatsResponse>> fetch_mirror_stats(SharedStatePtr state);

}  // namespace quindarex::account
