#include "maker_tx/confirm.hpp"

#include <nlohmann/json.hpp>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/error_log.hpp"
#include "sdk/tx/send_target.hpp"

namespace quindarex::maker_tx {

namespace {

enum class Status { Pending, Confirmed, Failed };

struct PollOutcome {
    Status status = Status::Pending;
    nlohmann::json err;
};

PollOutcome judge(const std::string& body) {
    auto parsed = json::parse(body);
    if (!parsed.ok()) return {};
    nlohmann::json v = json::to_nlohmann(parsed.value());
    if (!v.is_object() || v.contains("error")) return {};
    auto result = v.find("result");
    if (result == v.end() || !result->is_object()) return {};
    auto value = result->find("value");
    if (value == result->end() || !value->is_array() || value->empty() || (*value)[0].is_null()) return {};
    const auto& entry = (*value)[0];
    if (entry.is_object()) {
        auto e = entry.find("err");
        if (e != entry.end() && !e->is_null()) return {Status::Failed, *e};
    }
    return {Status::Confirmed, {}};
}

}  // namespace

std::string signature_status_body(const std::string& signature) {
    nlohmann::json body = {
        {"jsonrpc", "2.0"},
        {"id", 1},
        {"method", "getSignatureStatuses"},
        {"params", nlohmann::json::array({nlohmann::json::array({signature}), {{"searchTransactionHistory", true}}})}};
    return json::dump(body);
}

Task<Result<void>> confirm_transaction(tls::HttpClient& client, std::string rpc_url, std::string signature,
                                       ConfirmTiming timing) {
    QX_CO_TRY(const std::string endpoint, quindarex_sdk::tx::rpc_url_or_default(rpc_url));
    const auto start = std::chrono::steady_clock::now();
    const std::string body = signature_status_body(signature);
    for (;;) {
        if (std::chrono::steady_clock::now() - start > timing.limit) break;
        co_await sleep_for(timing.interval);
        tls::HttpRequest req;
        req.method = "POST";
        req.url = endpoint;
        req.headers.emplace_back("content-type", "application/json");
        req.body = body;
        auto resp = co_await client.send(std::move(req));
        // No answer, and an answer whose body broke off, both leave the transaction pending.
        if (!resp.ok()) continue;
        PollOutcome outcome = judge(resp->body);
        if (outcome.status == Status::Confirmed) co_return ok();
        if (outcome.status == Status::Failed) {
            std::string err_json = json::dump(outcome.err);
            co_await error_log::append("tx", "Transaction failed on-chain (" + signature + "): " + err_json,
                                       "tx_failed");
            co_return err("Transaction failed on-chain: " + err_json + ". Signature: " + signature);
        }
    }
    co_await error_log::append("tx", "Transaction sent but not confirmed within 30s. Signature: " + signature,
                               "confirmation_timeout");
    co_return err(
        "Transaction sent but not confirmed within 30 seconds. It may still complete \xE2\x80\x94 check your wallet. "
        "Signature: " +
        signature);
}

}  // namespace quindarex::maker_tx
