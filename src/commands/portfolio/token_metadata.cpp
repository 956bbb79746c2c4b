/*
 * Answers metadata requests by downloading Jupiter's token list, decoding all of it and keeping
 * the entries whose address was asked for. One record table serves both directions, reading the
 * list's keys and writing the interface's. Memory use therefore follows the size of the list and
 * not the number of mints requested.
 */
#include "commands/portfolio/token_metadata.hpp"

#include <unordered_set>

#include "core/json/parse.hpp"
#include "tls/client.hpp"

namespace quindarex::json {

using portfolio::JupiterToken;

const RecordTable<JupiterToken>& Record<JupiterToken>::table() {
    using T = JupiterToken;
    // The first name in a field is the key that is read, and written_as gives a different key for
    // output: "address" goes out as "mint" and "logoURI" as "logo_uri". The logo is the one member
    // not marked as required.
    static const RecordTable<T> t{"JupiterToken",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("address", Presence::Required, &T::address).written_as("mint"),
                                      field("name", Presence::Required, &T::name),
                                      field("symbol", Presence::Required, &T::symbol),
                                      field("decimals", Presence::Required, &T::decimals),
                                      field("logoURI", Presence::Default, &T::logo_uri).written_as("logo_uri"),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::portfolio {

namespace {

Result<std::vector<JupiterToken>> decode_list(const std::string& body) {
    QX_TRY(json::Value v, json::parse(body));
    return json::read<std::vector<JupiterToken>>(v);
}

std::vector<JupiterToken> keep_requested(std::vector<JupiterToken> list, const std::vector<std::string>& mints) {
    // The set avoids scanning all mints for each list entry and makes repeated mints harmless. A
    // mint that is not in the list is simply absent from the result, without an error.
    const std::unordered_set<std::string> wanted(mints.begin(), mints.end());
    std::vector<JupiterToken> out;
    for (auto& t : list) {
        if (wanted.contains(t.address)) out.push_back(std::move(t));
    }
    return out;
}

}  // namespace

Task<Result<std::vector<JupiterToken>>> fetch_token_metadata(std::string jupiter_base, std::vector<std::string> mints) {
    std::vector<JupiterToken> none;
    // Asking for nothing is answered at once, which spares the large download.
    if (mints.empty()) co_return none;
    tls::HttpRequest req;
    req.url = jupiter_base + "/tokens?tags=verified,community";
    // The limit has to be on the request before it is sent; it amounts to 33554432 bytes.
    req.max_body_bytes = kTokenListMaxBytes;
    auto sent = co_await tls::client().send(std::move(req));
    if (!sent.ok()) co_return err("Jupiter token list failed: " + sent.error());
    if (sent->status < 200 || sent->status > 299) co_return err("Failed to fetch Jupiter token list");
    auto list = decode_list(sent->body);
    // The body's text is not needed any more; the decoded list can be as large.
    sent->body = std::string();
    if (!list.ok()) co_return err("Parse Jupiter token list: " + list.error());
    co_return keep_requested(std::move(list).value(), mints);
}

std::string write_token_metadata(const std::vector<JupiterToken>& tokens) { return json::write(tokens); }

}  // namespace quindarex::portfolio
