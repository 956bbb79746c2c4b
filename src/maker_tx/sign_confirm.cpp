/*
 * Takes a transaction from the API to a confirmed signature in three chained stages.
 * api_post_sign_confirm fetches and checks it, sign_submit_confirm picks the endpoints and signs
 * under the state lock, and submit_and_confirm sends the text and waits. Each stage awaits the
 * next and passes its error on unchanged, so env, held by reference throughout, must outlive the
 * whole chain. A signature comes back only when the transaction was confirmed.
 */
#include "maker_tx/sign_confirm.hpp"

#include "core/encoding/base64.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/error_log.hpp"
#include "maker_api/api.hpp"
#include "maker_tx/redact.hpp"
#include "maker_tx/send_target_from_state.hpp"
#include "sdk/tx/submit.hpp"
#include "tls/http_status.hpp"

namespace quindarex::maker_tx {

using quindarex_sdk::tx::SendTarget;

Task<Result<std::string>> api_post_sign_confirm(SharedState& state, std::string api_key, std::string path,
                                                std::string body, std::string wallet_pubkey, bool use_configured_target,
                                                const FlowEnv& env) {
    tls::HttpRequest req;
    req.method = "POST";
    req.url = env.api_base + path;
    req.headers.emplace_back("x-api-key", api_key);
    req.headers.emplace_back("content-type", "application/json");
    req.body = std::move(body);
    auto sent = co_await env.client->send(std::move(req));
    // An answer can have a status even if its body broke off; no response at all is a transport
    // failure.
    const tls::HttpResponse* resp = sent.response();
    if (!resp) co_return err("Request failed: " + sent.error());
    // A body that broke off counts as empty.
    std::string text = utf8_lossy(sent.readable_body());
    // Judged before sent.ok(), so a refusal with a broken body is still reported by its status.
    if (resp->status < 200 || resp->status > 299) {
        std::string detail = extract_api_error(text);
        std::string status = tls::status_text(resp->status);
        co_await error_log::append(env.log_target(), "api", path + " failed (" + status + "): " + detail);
        co_return err("Request failed (" + status + "): " + detail);
    }
    if (!sent.ok()) co_return err("Failed to parse response: " + sent.error());
    auto parsed = json::parse(text);
    if (!parsed.ok()) co_return err("Failed to parse response: " + parsed.error());
    const json::Value* tx = parsed->is_object() ? parsed->find("tx") : nullptr;
    if (!tx || !tx->is_string()) co_return err("Missing tx in response");
    // The answer is checked against the wallet asked for before any key is touched; signer_index
    // then names the slot to sign.
    QX_CO_TRY(ValidatedTx validated, decode_and_validate_tx(tx->as_string(), wallet_pubkey));
    co_return co_await sign_submit_confirm(state, std::move(validated), std::move(wallet_pubkey), use_configured_target,
                                           env);
}

Task<Result<std::string>> sign_submit_confirm(SharedState& state, ValidatedTx validated, std::string wallet_pubkey,
                                              bool use_configured_target, const FlowEnv& env) {
    std::string signed_b64;
    std::optional<SendTarget> target;
    std::string rpc_url;
    {
        auto st = co_await state.lock();
        auto kp = st->unlocked_keypairs.find(wallet_pubkey);
        if (kp == st->unlocked_keypairs.end()) co_return err("Wallet not unlocked");
        // The endpoints are judged before anything is signed: a refused RPC URL must see neither the
        // transaction nor the confirmation polls.
        const auto& config = st->config;
        // Needed whichever target is chosen, as confirmation polls this URL even when the
        // transaction goes elsewhere.
        QX_CO_TRY(rpc_url, quindarex_sdk::tx::rpc_url_or_default(config.rpc_url));
        if (use_configured_target) {
            QX_CO_TRY(SendTarget configured, send_target_from_state(config));
            target.emplace(std::move(configured));
        } else {
            target.emplace(SendTarget::rpc(rpc_url));
        }
        auto message = validated.tx.message.serialize();
        if (!message.ok()) co_return err("Serialize signed tx: " + message.error());
        // The index was bounds-checked by decode_and_validate_tx, so validated must come from
        // there and for this same wallet. Only this slot is written, and the wire form is made
        // afterwards so that it includes the new signature.
        kp->second.sign_into(message.value(), validated.tx.signatures[validated.signer_index].data());
        auto wire = validated.tx.serialize();
        if (!wire.ok()) co_return err("Serialize signed tx: " + wire.error());
        signed_b64 = quindarex::base64_encode(wire.value());
    }
    co_return co_await submit_and_confirm(std::move(*target), std::move(signed_b64), std::move(rpc_url), env);
}

Task<Result<std::string>> submit_and_confirm(SendTarget target, std::string signed_tx_b64, std::string rpc_url,
                                             const FlowEnv& env) {
    auto sent =
        co_await quindarex_sdk::tx::send_transaction_b64_to(*env.client, target, std::move(signed_tx_b64), env.hosts);
    if (!sent.ok()) {
        std::string text = "Transaction submission failed: " + sent.error().text();
        auto ex = co_await asio::this_coro::executor;
        // Detached, so the append may outlast this coroutine: a store set in env.log must still
        // live then.
        spawn_detached(ex, error_log::append(env.log_target(), "tx", strip_url_secrets(text)));
        co_return err(std::move(text));
    }
    std::string signature = std::move(sent).value();
    // The signature is copied in, as it is also the answer; an on-chain failure or a time-out
    // returns here with an error.
    QX_CO_TRY_VOID(co_await confirm_transaction(*env.client, std::move(rpc_url), signature, env.timing));
    co_return signature;
}

}  // namespace quindarex::maker_tx
