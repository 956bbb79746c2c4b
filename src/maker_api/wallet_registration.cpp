/*
 * Builds the JSON bodies and sends the requests that add a wallet to the API or take it off.
 * register_wallet copies the API key and makes the proof under the state lock, then hands both to
 * post_wallet_registration; unregister_wallet needs the API key alone. Both end in
 * send_expecting_success, which turns the outcome into a plain success or an error text.
 * send_wallet_registration skips that step and gives the raw outcome.
 */
#include "maker_api/wallet_registration.hpp"

#include "core/encoding/utf8.hpp"
#include "core/json/write.hpp"
#include "core/log/log.hpp"
#include "maker_api/api.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex::account {

namespace {

constexpr const char* kRegisterPath = "/v1/wallets/register";
constexpr const char* kWalletsPath = "/v1/wallets";

tls::HttpRequest api_request(const char* method, const char* path, const std::string& api_key, std::string body) {
    tls::HttpRequest req;
    req.method = method;
    req.url = api_base() + path;
    req.headers.emplace_back("x-api-key", api_key);
    req.headers.emplace_back("content-type", "application/json");
    req.body = std::move(body);
    return req;
}

// The transport failure or the non-success status in the caller's words; the answer body is read only for the
// diagnostic warning of a refusal.
Task<Result<void>> send_expecting_success(tls::HttpRequest req, const std::string& transport_head,
                                          const std::string& status_head) {
    // The two heads are references to temporaries of the caller, so the task must be awaited in
    // the expression that creates it.
    auto sent = co_await tls::client().send(std::move(req));
    if (!sent.ok()) co_return err(transport_head + sent.error());
    const long status = sent.value().status;
    if (status < 200 || status > 299) {
        // With a 404 a registration answers "Wallet registration failed (404 Not Found)"; the log
        // line adds the body, passed through utf8_lossy as a server may send any bytes.
        const std::string head = status_head + " (" + tls::status_text(status) + ")";
        if (log::enabled(log::Level::warn)) {
            log::event(log::Level::warn, "wallet_registration",
                       {{"message", head + ": " + utf8_lossy(sent.value().body)}});
        }
        co_return err(head);
    }
    co_return ok();
}

}  // namespace

std::string register_wallet_body(const quindarex_sdk::stream::WalletProof& proof,
                                 const std::optional<std::string>& label) {
    json::Writer w;
    w.begin_object();
    // Without a label the member is left out altogether. The sorted keys depend on the order of
    // these lines.
    if (label) w.key("label").string(*label);
    w.key("message").string(proof.message);
    w.key("signature").string(proof.signature);
    w.key("wallet_pubkey").string(proof.wallet_pubkey);
    w.end_object();
    return w.take();
}

std::string unregister_wallet_body(const std::string& wallet_pubkey) {
    json::Writer w;
    w.begin_object().key("wallet_pubkey").string(wallet_pubkey).end_object();
    return w.take();
}

Task<tls::HttpResult> send_wallet_registration(const std::string& api_key, std::string body) {
    co_return co_await tls::client().send(api_request("POST", kRegisterPath, api_key, std::move(body)));
}

Task<Result<void>> post_wallet_registration(const std::string& api_key, std::string body) {
    co_return co_await send_expecting_success(api_request("POST", kRegisterPath, api_key, std::move(body)),
                                              "Failed to register wallet: ", "Wallet registration failed");
}

Task<Result<void>> register_wallet(SharedStatePtr state, std::string wallet_pubkey, std::optional<std::string> label) {
    std::string api_key;
    std::string body;
    {
        auto st = co_await state->lock();
        if (!st->config.api_key) co_return err("API key not configured");
        // Copied because the request outlasts the lock and the config may change meanwhile.
        api_key = *st->config.api_key;
        auto it = st->unlocked_keypairs.find(wallet_pubkey);
        if (it == st->unlocked_keypairs.end()) co_return err("Wallet is locked or not found");
        // The iterator points into the shared map, so the proof is made before the lock goes; past
        // this block only the two local strings are used.
        body = register_wallet_body(quindarex_sdk::stream::prove_ownership(it->second), label);
    }
    co_return co_await post_wallet_registration(api_key, std::move(body));
}

Task<Result<void>> unregister_wallet(SharedStatePtr state, std::string wallet_pubkey) {
    QX_CO_TRY(std::string api_key, co_await get_api_key(*state));
    co_return co_await send_expecting_success(
        api_request("DELETE", kWalletsPath, api_key, unregister_wallet_body(wallet_pubkey)),
        "Failed to unregister wallet: ", "Wallet unregistration failed");
}

}  // namespace quindarex::account
