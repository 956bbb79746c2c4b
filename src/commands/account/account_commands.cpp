/*
 * Asks the maker's API for the account's figures and gives back the parsed record or the error.
 * Each fetch first obtains the API key from the shared state, then hands a fixed path and a query
 * to api_get. Four of them share one template for this, while the insights request runs the same
 * two steps itself.
 */
#include "commands/account/account_commands.hpp"

#include <algorithm>

namespace quindarex::account {

QueryPairs history_query(const HistoryFilter& filter) {
    QueryPairs q;
    // The cap applies after the default: no limit gives 50, 500 gives 200, and 0 stays 0 because
    // there is no lower bound.
    q.emplace_back("limit", std::to_string(std::min(filter.limit.value_or(kHistoryDefaultLimit), kHistoryMaxLimit)));
    q.emplace_back("offset", std::to_string(filter.offset.value_or(0)));
    // Presence decides, not content: a given but empty text is still sent.
    if (filter.mint) q.emplace_back("mint", *filter.mint);
    if (filter.wallet) q.emplace_back("wallet", *filter.wallet);
    return q;
}

namespace {

// The key is taken first: without one nothing is sent.
template <class T>
Task<Result<T>> get_record(SharedStatePtr state, std::string_view path, QueryPairs query) {
    // The coroutine holds `path` only as a view, so callers must pass text that outlives the task,
    // as the string literals below do.
    QX_CO_TRY(std::string key, co_await get_api_key(*state));
    co_return co_await api_get<T>(key, path, query);
}

}  // namespace

Task<Result<AnalyticsStats>> fetch_stats(SharedStatePtr state) {
    return get_record<AnalyticsStats>(std::move(state), "/v1/stats", {});
}

Task<Result<TradeHistoryResponse>> fetch_history(SharedStatePtr state, HistoryFilter filter) {
    return get_record<TradeHistoryResponse>(std::move(state), "/v1/history", history_query(filter));
}

Task<Result<InsightsResponse>> fetch_insights(SharedStatePtr state, std::optional<std::string> period) {
    QX_CO_TRY(std::string key, co_await get_api_key(*state));
    // Only a missing period becomes "30d"; a given one goes out as it is, even when empty.
    QueryPairs query{{"period", period.value_or(kDefaultInsightsPeriod)}};
    co_return co_await api_get<InsightsResponse>(key, "/v1/insights", query);
}

Task<Result<AchievementsResponse>> fetch_achievements(SharedStatePtr state) {
    return get_record<AchievementsResponse>(std::move(state), "/v1/achievements", {});
}

Task<Result<MirrorStatsResponse>> fetch_mirror_stats(SharedStatePtr state) {
    return get_record<MirrorStatsResponse>(std::move(state), "/v1/mirror-stats", {});
}

}  // namespace quindarex::account
