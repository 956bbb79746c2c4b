/*
 * Fetches swap quotes, executes a quoted swap and searches tokens through the maker's HTTP API. A
 * quote and a swap need the API key and stop before any request without one; a search sends the
 * key only if it is configured. The request bodies are plain structs whose record tables give
 * `json::write` their members. A quote's caller gets the parsed answer back, and that JSON value
 * is what a later swap takes as its quote; the swap itself is handed to `maker_tx` to sign and
 * confirm.
 */
#include <utility>

#include "commands/swap/swap_commands.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/json/write.hpp"
#include "error_log/error_log.hpp"
#include "maker_api/api.hpp"
#include "maker_api/text.hpp"
#include "maker_tx/sign_confirm.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex::swap {

// The quote and swap requests' bodies, their members in ascending key order as the maker's API has always
// received them.
struct QuoteBody {
    // `get_swap_quote` fills this by position, so the declared order matters: exchanging the two
    // mints would still compile and ask for the opposite swap.
    std::uint64_t amount = 0;
    std::string input_mint;
    std::string output_mint;
    std::uint16_t slippage_bps = 0;
};

struct SwapBody {
    json::Value quote_response;
    std::string user_pubkey;
};

}  // namespace quindarex::swap

namespace quindarex::json {

// The specialization has to be visible before the first `json::write` of a QuoteBody, which is why
// it stands between the struct and the functions, in the namespace of the template.
template <>
struct Record<swap::QuoteBody> {
    static const RecordTable<swap::QuoteBody>& table() {
        using T = swap::QuoteBody;
        // Built on the first call and then shared; the language makes that first initialization
        // safe between threads.
        static const RecordTable<T> t{"QuoteBody",
                                      RecordForm::Object,
                                      {
                                          field("amount", Presence::Required, &T::amount),
                                          field("input_mint", Presence::Required, &T::input_mint),
                                          field("output_mint", Presence::Required, &T::output_mint),
                                          field("slippage_bps", Presence::Required, &T::slippage_bps),
                                      }};
        return t;
    }
};

template <>
struct Record<swap::SwapBody> {
    static const RecordTable<swap::SwapBody>& table() {
        using T = swap::SwapBody;
        static const RecordTable<T> t{"SwapBody",
                                      RecordForm::Object,
                                      {
                                          field("quote_response", Presence::Required, &T::quote_response),
                                          field("user_pubkey", Presence::Required, &T::user_pubkey),
                                      }};
        return t;
    }
};

}  // namespace quindarex::json

namespace quindarex::swap {

namespace {

// Both ends count: 200 and 299 pass, 199 and 300 do not.
bool success(long status) { return status >= 200 && status <= 299; }

// Outside the coroutine: GCC 12 cannot keep a braced initializer list in a coroutine frame.
std::string query_string(const std::string& query) { return api_text::form_encode({{"query", query}}); }

}  // namespace

Task<Result<json::Value>> get_swap_quote(SharedStatePtr state, std::string input_mint, std::string output_mint,
                                         std::uint64_t amount, std::uint16_t slippage_bps) {
    QX_CO_TRY(std::string api_key, co_await get_api_key(*state));

    tls::HttpRequest req;
    req.method = "POST";
    req.url = api_base() + "/v1/swap/quote";
    req.headers.emplace_back("x-api-key", std::move(api_key));
    req.headers.emplace_back("content-type", "application/json");
    req.body = json::write(QuoteBody{amount, std::move(input_mint), std::move(output_mint), slippage_bps});
    auto sent = co_await tls::client().send(std::move(req));
    const tls::HttpResponse* resp = sent.response();
    // A missing response means nothing came back at all. A response with `sent` not ok has a
    // status but no whole body, so the status is looked at first: a broken body under 200 is a
    // parse error, under 500 still a failed quote.
    if (!resp) co_return err("Quote request failed: " + sent.error());

    if (success(resp->status)) {
        if (!sent.ok()) co_return err("Parse quote response: " + sent.error());
        auto parsed = json::parse(resp->body);
        if (!parsed.ok()) co_return err("Parse quote response: " + parsed.error());
        co_return json::by_content(std::move(parsed).value());
    }
    // A body that broke off counts as empty.
    const std::string detail = extract_api_error(utf8_lossy(sent.readable_body()));
    // The status goes only to the log; the caller's error has just the detail.
    co_await error_log::append("api", "Quote failed (" + tls::status_text(resp->status) + "): " + detail);
    co_return err("Quote failed: " + detail);
}

Task<Result<std::string>> execute_swap(SharedStatePtr state, std::string from_pubkey, json::Value quote_response) {
    QX_CO_TRY(std::string api_key, co_await get_api_key(*state));
    // `from_pubkey` is copied into the body, not moved, because the next call needs it again.
    std::string body = json::write(SwapBody{json::by_content(std::move(quote_response)), from_pubkey});
    // Awaiting here, rather than returning the task, keeps this frame alive with the key, the body
    // and the state until the swap is finished.
    co_return co_await maker_tx::api_post_sign_confirm(*state, api_key, "/v1/swap/swap", body, from_pubkey, false);
}

Task<Result<std::vector<SwapToken>>> search_tokens(SharedStatePtr state, std::string query) {
    std::optional<std::string> api_key;
    {
        // The block ends the lock before the request goes out, so other users of the state do not
        // wait on the network; the key is copied for that reason.
        auto s = co_await state->lock();
        api_key = s->config.api_key;
    }
    tls::HttpRequest req;
    req.method = "GET";
    // The query is form-encoded, so its own separators cannot split the URL: `a&b` becomes
    // `query=a%26b`.
    req.url = api_base() + "/v1/swap/tokens?" + query_string(query);
    if (api_key) req.headers.emplace_back("x-api-key", *api_key);
    auto sent = co_await tls::client().send(std::move(req));
    const tls::HttpResponse* resp = sent.response();
    if (!resp) co_return err("Token search failed: " + sent.error());
    // A failure status and a body that cannot be read whole both answer an empty list.
    if (!success(resp->status) || !sent.ok()) co_return std::vector<SwapToken>{};
    co_return read_token_search_results(resp->body);
}

}  // namespace quindarex::swap
