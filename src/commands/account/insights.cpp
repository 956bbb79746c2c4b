#include "commands/account/insights.hpp"

#include "core/json/write.hpp"

namespace quindarex::json {

using account::InsightsResponse;
using account::TradeInsight;

Result<TradeInsight> Reader<TradeInsight>::read(const Value& v) {
    static const std::vector<RecordField<TradeInsight>> fields = {
        field("id", Presence::Required, &TradeInsight::id),
        field("title", Presence::Required, &TradeInsight::title),
        field("body", Presence::Required, &TradeInsight::body),
        field("severity", Presence::Required, &TradeInsight::severity),
        field("suggestion", Presence::Nullable, &TradeInsight::suggestion),
    };
    return read_object_record(v, "TradeInsight", fields, TradeInsight{});
}

Result<InsightsResponse> Reader<InsightsResponse>::read(const Value& v) {
    static const std::vector<RecordField<InsightsResponse>> fields = {
        field("insights", Presence::Required, &InsightsResponse::insights),
    };
    return read_object_record(v, "InsightsResponse", fields, InsightsResponse{});
}

}  // namespace quindarex::json

namespace quindarex::account {

std::string write_insights(const InsightsResponse& r) {
    json::Writer w;
    w.begin_object();
    w.key("insights").begin_array();
    for (const auto& i : r.insights) {
        w.begin_object();
        w.key("id").string(i.id);
        w.key("title").string(i.title);
        w.key("body").string(i.body);
        w.key("severity").string(i.severity);
        if (i.suggestion) w.key("suggestion").string(*i.suggestion);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return w.take();
}

}  // namespace quindarex::account
