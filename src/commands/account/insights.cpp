/*
 * Maps the insights answer between its structs and JSON: the response is an object with one list,
 * and each entry of it goes through the table of a single insight.
 */
#include "commands/account/insights.hpp"

namespace quindarex::json {

using account::InsightsResponse;
using account::TradeInsight;

const RecordTable<TradeInsight>& Record<TradeInsight>::table() {
    // Severity is plain text here, so a new level from the service passes through without a change
    // to this table.
    static const RecordTable<TradeInsight> t{
        "TradeInsight",
        RecordForm::Object,
        {
            field("id", Presence::Required, &TradeInsight::id),
            field("title", Presence::Required, &TradeInsight::title),
            field("body", Presence::Required, &TradeInsight::body),
            field("severity", Presence::Required, &TradeInsight::severity),
            field("suggestion", Presence::Nullable, &TradeInsight::suggestion).omitted_when_absent(),
        }};
    return t;
}

const RecordTable<InsightsResponse>& Record<InsightsResponse>::table() {
    // The list sits under its own key and not at the top level, so the smallest answer is
    // {"insights":[]}.
    static const RecordTable<InsightsResponse> t{
        "InsightsResponse", RecordForm::Object, {field("insights", Presence::Required, &InsightsResponse::insights)}};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_insights(const InsightsResponse& r) { return json::write(r); }

}  // namespace quindarex::account
