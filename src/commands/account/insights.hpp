#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"

namespace quindarex::account {

// One written finding of the service about the user's trading.
struct TradeInsight {
    std::string id;
    std::string title;
    std::string body;
    std::string severity;
    std::optional<std::string> suggestion;
};

struct InsightsResponse {
    std::vector<TradeInsight> insights;
};

// Compact JSON in declared order; an insight without a suggestion has no `suggestion` key.
std::string write_insights(const InsightsResponse& r);

}  // namespace quindarex::account

namespace quindarex::json {

template <>
struct Record<account::TradeInsight> {
    static const RecordTable<account::TradeInsight>& table();
};
template <>
struct Record<account::InsightsResponse> {
    static const RecordTable<account::InsightsResponse>& table();
};

}  // namespace quindarex::json
