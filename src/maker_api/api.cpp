/*
 * Sends GET requests to the maker API and turns the answers into text, JSON trees or error
 * messages. The other getters go through api_get_text, which builds the URL, adds the key and
 * sorts out transport errors, refused requests and broken bodies. They differ in how they parse
 * the body and in what they say when it is not JSON.
 */
#include "maker_api/api.hpp"

#include <cstdlib>

#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "error_log/error_log.hpp"
#include "maker_api/text.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"
#include "tls/maker_hosts.hpp"

namespace quindarex {

std::string api_base() {
    const char* v = std::getenv("QUINDAREX_API_BASE");
    // A value that is not valid UTF-8 is passed over in favour of the built-in host.
    if (v && is_valid_utf8(v)) return v;
    return "https://" + std::string(tls::maker_api_host());
}

Task<Result<std::string>> get_api_key(SharedState& state) {
    std::optional<std::string> key;
    {
        auto st = co_await state.lock();
        // Copied out so that the state lock is released before the caller starts a request.
        key = st->config.api_key;
    }
    if (!key) co_return err("API key not configured");
    co_return std::move(*key);
}

Task<Result<std::string>> api_get_text(const std::string& api_key, std::string_view path, const QueryPairs& query) {
    tls::HttpRequest req;
    req.url = api_base() + std::string(path);
    // A path that already has a query is extended: "/x?a=1" with b=2 becomes "/x?a=1&b=2".
    if (!query.empty()) req.url += (req.url.find('?') == std::string::npos ? "?" : "&") + api_text::form_encode(query);
    req.headers.emplace_back("x-api-key", api_key);
    std::string path_text(path);

    auto sent = co_await tls::client().send(std::move(req));
    const tls::HttpResponse* res = sent.response();
    // No response at all means no status to report, so this failure is returned without a log
    // entry.
    if (!res) co_return err("Request failed: " + sent.error());

    if (res->status < 200 || res->status > 299) {
        // A body that broke off counts as empty: its first bytes are no reason to show.
        std::string detail = extract_api_error(utf8_lossy(sent.readable_body()));
        std::string status = tls::status_text(res->status);
        co_await error_log::append("api", path_text + " failed (" + status + "): " + detail);
        co_return err("Request failed (" + status + "): " + detail);
    }
    // The status is judged first, so a 500 with a broken body is reported as a 500, and only a
    // success status with a broken body ends here.
    if (!sent.ok()) co_return err("Failed to parse response: " + sent.error());

    co_return std::move(sent.value().body);
}

Task<Result<json::Value>> api_get(const std::string& api_key, std::string_view path, const QueryPairs& query) {
    QX_CO_TRY(std::string body, co_await api_get_text(api_key, path, query));
    auto parsed = json::parse(body);
    // Passes on the parser's own message, where api_get_value answers with the fixed
    // kUndecodableBody text.
    if (!parsed.ok()) co_return err("Failed to parse response: " + parsed.error());
    co_return json::by_content(std::move(parsed).value());
}

Task<Result<json::Value>> api_get_value(const std::string& api_key, std::string_view path, const QueryPairs& query) {
    QX_CO_TRY(std::string body, co_await api_get_text(api_key, path, query));
    auto parsed = json::parse(body);
    if (!parsed.ok()) co_return api_decode_error();
    co_return std::move(parsed).value();
}

std::string extract_api_error(std::string_view body) {
    auto parsed = json::parse(body);
    if (parsed.ok()) {
        // A member given twice counts by its last value, as for any JSON value held for its content.
        const json::Value& v = parsed.value();
        if (v.is_object()) {
            // A member that is not a string is passed over: {"error":{"code":5},"message":"busy"}
            // gives "busy".
            if (const json::Value* e = v.find_last("error"); e && e->is_string()) return e->as_string();
            if (const json::Value* m = v.find_last("message"); m && m->is_string()) return m->as_string();
        }
    }
    // Also reached by JSON without a usable member, whose raw text is then shown. Invalid bytes
    // are replaced before the cut to 200 characters.
    std::string head = first_chars(utf8_lossy(body), 200);
    if (!head.empty()) return head;
    return "(no details)";
}

}  // namespace quindarex
