/*
 * Reads a token search answer into TokenSearchResult values and writes them out again as a JSON
 * array. Reading goes through a field list while writing spells out each key by hand, so a change
 * to a member has to be made in both places.
 */
#include "commands/swap/token_search_result.hpp"

#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/json/write.hpp"

namespace quindarex::swap {

Result<TokenSearchResult> read_token_search_result(const json::Value& v) {
    using json::field;
    using json::Presence;
    static const std::vector<json::RecordField<TokenSearchResult>> fields = {
        field("address", Presence::Required, &TokenSearchResult::address),
        field("name", Presence::Default, &TokenSearchResult::name),
        field("symbol", Presence::Default, &TokenSearchResult::symbol),
        field("decimals", Presence::Default, &TokenSearchResult::decimals),
        field("logoURI", Presence::Default, &TokenSearchResult::logo_uri),
    };
    // Reading starts from a fresh TokenSearchResult, so an absent optional member keeps the
    // struct's default: 0 for decimals, an empty string for the name.
    return json::read_record(v, "TokenSearchResult", fields, TokenSearchResult{});
}

std::vector<TokenSearchResult> read_token_search_results(std::string_view body) {
    auto parsed = json::parse(body);
    if (!parsed.ok() || !parsed->is_array()) return {};
    std::vector<TokenSearchResult> out;
    out.reserve(parsed->items().size());
    for (const auto& item : parsed->items()) {
        auto r = read_token_search_result(item);
        // An element that fails is dropped alone, and the ones after it are still read.
        if (r.ok()) out.push_back(std::move(r).value());
    }
    return out;
}

std::string write_token_search_results(const std::vector<TokenSearchResult>& results) {
    json::Writer w;
    // Keys go out in the order of the calls below; no results give an empty array.
    w.begin_array();
    for (const auto& t : results) {
        w.begin_object();
        w.key("address").string(t.address);
        w.key("name").string(t.name);
        w.key("symbol").string(t.symbol);
        w.key("decimals").uinteger(t.decimals);
        w.key("logoURI").nullable(t.logo_uri);
        w.end_object();
    }
    w.end_array();
    return w.take();
}

}  // namespace quindarex::swap
