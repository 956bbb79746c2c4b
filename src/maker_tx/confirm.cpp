/*
 * Asks a JSON-RPC endpoint for a signature's status again and again until judge finds a final
 * answer or the time is up. signature_status_body builds the one request text used in each round,
 * and judge sorts an answer into pending, confirmed or failed. Pending leads to the next round;
 * the other two end the loop at once.
 */
#include "maker_tx/confirm.hpp"

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/error_log.hpp"
#include "sdk/tx/send_target.hpp"

namespace quindarex::maker_tx {

namespace {

enum class Status { Pending, Confirmed, Failed };

// err is filled for Failed alone; a default-built outcome means pending, which judge returns for
// an answer it can't read.
struct PollOutcome {
    Status status = Status::Pending;
    json::Value err;
};

PollOutcome judge(const std::string& body) {
    auto parsed = json::parse(body);
    if (!parsed.ok()) return {};
    // Read for its content: a member given twice counts by its last value, and the error goes out keys sorted.
    const json::Value v = json::by_content(std::move(parsed).value());
    // An error member tells of the request, not of the transaction's fate, so the question is
    // asked again.
    if (!v.is_object() || v.find("error")) return {};
    const json::Value* result = v.find("result");
    if (!result || !result->is_object()) return {};
    const json::Value* value = result->find("value");
    // The request names one signature, so entry 0 is its status; null there means the endpoint
    // knows nothing of it yet.
    if (!value || !value->is_array() || value->items().empty() || value->items()[0].is_null()) return {};
    const auto& entry = value->items()[0];
    if (entry.is_object()) {
        const json::Value* e = entry.find("err");
        if (e && !e->is_null()) return {Status::Failed, *e};
    }
    return {Status::Confirmed, {}};
}

}  // namespace

std::string signature_status_body(const std::string& signature) {
    // Members in ascending key order, as the endpoints have always received them.
    json::Writer w;
    w.begin_object();
    w.key("id").uinteger(1);
    w.key("jsonrpc").string("2.0");
    w.key("method").string("getSignatureStatuses");
    w.key("params").begin_array();
    w.begin_array().string(signature).end_array();
    w.begin_object().key("searchTransactionHistory").boolean(true).end_object();
    w.end_array();
    w.end_object();
    return w.take();
}

Task<Result<void>> confirm_transaction(tls::HttpClient& client, std::string rpc_url, std::string signature,
                                       ConfirmTiming timing) {
    QX_CO_TRY(const std::string endpoint, quindarex_sdk::tx::rpc_url_or_default(rpc_url));
    const auto start = std::chrono::steady_clock::now();
    const std::string body = signature_status_body(signature);
    for (;;) {
        // The limit is tested only between rounds, so a request under way may run past it. At 2000
        // ms and 30000 ms, with instant answers, about 15 requests go out.
        if (std::chrono::steady_clock::now() - start > timing.limit) break;
        // Pausing first also puts a gap before the retry after a failed request, as continue comes
        // back through here.
        co_await sleep_for(timing.interval);
        tls::HttpRequest req;
        req.method = "POST";
        req.url = endpoint;
        req.headers.emplace_back("content-type", "application/json");
        // Copied, since the request is moved into send and body serves every round.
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
