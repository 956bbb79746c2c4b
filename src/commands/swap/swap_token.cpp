/*
 * Turns the JSON text of a token search into SwapToken values and writes such values back as JSON.
 * One static member table serves both directions, so a new struct member needs a row here to be
 * read or written. The list reader parses the text once and hands each element to the single-entry
 * reader.
 */
#include "commands/swap/swap_token.hpp"

#include "core/json/parse.hpp"
#include "core/json/write.hpp"

namespace quindarex::json {

// Read from the maker's answer and answered to the interface by the same members, in this order.
const RecordTable<swap::SwapToken>& Record<swap::SwapToken>::table() {
    using T = swap::SwapToken;
    static const RecordTable<T> t{"SwapToken",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("address", Presence::Required, &T::address),
                                      field("name", Presence::Default, &T::name),
                                      field("symbol", Presence::Default, &T::symbol),
                                      field("decimals", Presence::Default, &T::decimals),
                                      field("logoURI", Presence::Default, &T::logo_uri),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::swap {

Result<SwapToken> read_token_search_result(const json::Value& v) { return json::read<SwapToken>(v); }

std::vector<SwapToken> read_token_search_results(std::string_view body) {
    auto parsed = json::parse(body);
    // A body that fails to parse and one whose top level is not an array both give an empty list,
    // so a caller can't tell either from a search without hits.
    if (!parsed.ok() || !parsed->is_array()) return {};
    std::vector<SwapToken> out;
    out.reserve(parsed->items().size());
    for (const auto& item : parsed->items()) {
        auto r = read_token_search_result(item);
        if (r.ok()) out.push_back(std::move(r).value());
    }
    return out;
}

std::string write_token_search_results(const std::vector<SwapToken>& results) { return json::write(results); }

}  // namespace quindarex::swap
