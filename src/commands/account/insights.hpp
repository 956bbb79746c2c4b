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
struct Reader<account::TradeInsight> {
    static Result<account::TradeInsight> read(const Value& v);
};
template <>
struct Reader<account::InsightsResponse> {
    static Result<account::InsightsResponse> read(const Value& v);
};

}  // namespace quindarex::json
