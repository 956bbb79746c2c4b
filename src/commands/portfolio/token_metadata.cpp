#include "commands/portfolio/token_metadata.hpp"

#include <unordered_set>

#include "commands/portfolio/write_helpers.hpp"
#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "tls/client.hpp"

namespace quindarex::json {

using portfolio::JupiterToken;

template <>
struct Reader<JupiterToken> {
    static Result<JupiterToken> read(const Value& v) {
        using T = JupiterToken;
        return read_record<T>(
            v, "JupiterToken",
            {field("address", Presence::Required, &T::address), field("name", Presence::Required, &T::name),
             field("symbol", Presence::Required, &T::symbol), field("decimals", Presence::Required, &T::decimals),
             field("logoURI", Presence::Default, &T::logo_uri)},
            {});
    }
};

}  // namespace quindarex::json

namespace quindarex::portfolio {

namespace {

Result<std::vector<JupiterToken>> decode_list(const std::string& body) {
    QX_TRY(json::Value v, json::parse(body));
    return json::read<std::vector<JupiterToken>>(v);
}

std::vector<JupiterToken> keep_requested(std::vector<JupiterToken> list, const std::vector<std::string>& mints) {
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
    if (mints.empty()) co_return none;
    tls::HttpRequest req;
    req.url = jupiter_base + "/tokens?tags=verified,community";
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

std::string write_token_metadata(const std::vector<JupiterToken>& tokens) {
    json::Writer w;
    w.begin_array();
    for (const auto& t : tokens) {
        w.begin_object();
        w.key("mint").string(t.address);
        w.key("name").string(t.name);
        w.key("symbol").string(t.symbol);
        w.key("decimals").uinteger(t.decimals);
        w.key("logo_uri").nullable(t.logo_uri);
        w.end_object();
    }
    w.end_array();
    return w.take();
}

}  // namespace quindarex::portfolio
