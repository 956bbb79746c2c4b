/*
 * Converts error log entries to a JSON array and back, using the same four member names in both
 * directions so that a written log can be read again. Writing streams through a JSON writer, while
 * reading parses the whole text first and then maps each item through a table of fields.
 */
#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/json/write.hpp"
#include "error_log/store.hpp"

namespace quindarex::error_log {

std::string entries_to_json(const std::vector<ErrorEntry>& entries, bool pretty) {
    json::Writer w(pretty);
    w.begin_array();
    for (const auto& e : entries) {
        w.begin_object();
        w.key("timestamp").uinteger(e.timestamp);
        w.key("source").string(e.source);
        w.key("message").string(e.message);
        if (e.code) w.key("code").string(*e.code);
        w.end_object();
    }
    w.end_array();
    return w.take();
}

Result<std::vector<ErrorEntry>> entries_from_json(std::string_view text) {
    QX_TRY(auto v, json::parse(text));
    // An empty array is valid and gives an empty list; any other kind of value fails.
    if (!v.is_array()) return json::invalid_type(v, "a sequence");
    using json::Presence;
    static const std::vector<json::RecordField<ErrorEntry>> fields = {
        json::field("timestamp", Presence::Required, &ErrorEntry::timestamp),
        json::field("source", Presence::Required, &ErrorEntry::source),
        json::field("message", Presence::Required, &ErrorEntry::message),
        json::field("code", Presence::Nullable, &ErrorEntry::code),
    };
    std::vector<ErrorEntry> out;
    out.reserve(v.items().size());
    for (const auto& item : v.items()) {
        // One unreadable entry fails the whole text, so a caller never gets a partial list.
        QX_TRY(auto e, json::read_record(item, "ErrorEntry", fields, ErrorEntry{}));
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace quindarex::error_log
