#include <utility>

#include "commands/swap/swap_commands.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "error_log/error_log.hpp"
#include "maker_api/api.hpp"
#include "maker_api/text.hpp"
#include "maker_tx/sign_confirm.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex::swap {

namespace {

bool success(long status) { return status >= 200 && status <= 299; }

// Outside the coroutine: GCC 12 cannot keep a braced initializer list in a coroutine frame.
std::string query_string(const std::string& query) { return api_text::form_encode({{"query", query}}); }

}  // namespace

Task<Result<nlohmann::json>> get_swap_quote(SharedStatePtr state, std::string input_mint, std::string output_mint,
                                            std::uint64_t amount, std::uint16_t slippage_bps) {
    QX_CO_TRY(std::string api_key, co_await get_api_key(*state));
    nlohmann::json body = nlohmann::json::object();
    body["amount"] = amount;
    body["input_mint"] = std::move(input_mint);
    body["output_mint"] = std::move(output_mint);
    body["slippage_bps"] = slippage_bps;

    tls::HttpRequest req;
    req.method = "POST";
    req.url = api_base() + "/v1/swap/quote";
    req.headers.emplace_back("x-api-key", std::move(api_key));
    req.headers.emplace_back("content-type", "application/json");
    req.body = json::dump(body);
    auto sent = co_await tls::client().send(std::move(req));
    const tls::HttpResponse* resp = sent.response();
    if (!resp) co_return err("Quote request failed: " + sent.error());

    if (success(resp->status)) {
        if (!sent.ok()) co_return err("Parse quote response: " + sent.error());
        auto parsed = json::parse(resp->body);
        if (!parsed.ok()) co_return err("Parse quote response: " + parsed.error());
        co_return json::to_nlohmann(*parsed);
    }
    // A body that broke off counts as empty.
    const std::string detail = extract_api_error(utf8_lossy(sent.readable_body()));
    co_await error_log::append("api", "Quote failed (" + tls::status_text(resp->status) + "): " + detail);
    co_return err("Quote failed: " + detail);
}

Task<Result<std::string>> execute_swap(SharedStatePtr state, std::string from_pubkey, nlohmann::json quote_response) {
    QX_CO_TRY(std::string api_key, co_await get_api_key(*state));
    nlohmann::json body = nlohmann::json::object();
    body["quote_response"] = std::move(quote_response);
    body["user_pubkey"] = from_pubkey;
    co_return co_await maker_tx::api_post_sign_confirm(*state, api_key, "/v1/swap/swap", body, from_pubkey, false);
}

Task<Result<std::vector<TokenSearchResult>>> search_tokens(SharedStatePtr state, std::string query) {
    std::optional<std::string> api_key;
    {
        auto s = co_await state->lock();
        api_key = s->config.api_key;
    }
    tls::HttpRequest req;
    req.method = "GET";
    req.url = api_base() + "/v1/swap/tokens?" + query_string(query);
    if (api_key) req.headers.emplace_back("x-api-key", *api_key);
    auto sent = co_await tls::client().send(std::move(req));
    const tls::HttpResponse* resp = sent.response();
    if (!resp) co_return err("Token search failed: " + sent.error());
    // A failure status and a body that cannot be read whole both answer an empty list.
    if (!success(resp->status) || !sent.ok()) co_return std::vector<TokenSearchResult>{};
    co_return read_token_search_results(resp->body);
}

}  // namespace quindarex::swap
