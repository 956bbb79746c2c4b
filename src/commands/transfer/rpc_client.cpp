/*
 * Carries JSON-RPC calls over HTTP and builds the two steps of a send on top of them: fetching a
 * blockhash, then submitting a transaction and waiting for its confirmation. Both go through
 * rpc_request, which turns transport failures, unreadable bodies and "error" members into error
 * texts. What it returns is otherwise unchecked, so each caller tests the shape of "result" for
 * itself.
 */
#include "commands/transfer/rpc_client.hpp"

#include "core/encoding/base64.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "sdk/tx/send_target.hpp"
#include "sdk/tx/submit.hpp"

namespace quindarex::transfer {

namespace {

// The call's envelope, its members in ascending key order as the endpoints have always received them.
json::Value envelope_of(std::string method, json::Value params) {
    // The id is fixed at 1, since each HTTP request carries a single call and the id in the answer
    // is not compared.
    return json::Value::object({{"id", json::Value::uinteger(1)},
                                {"jsonrpc", json::Value::string("2.0")},
                                {"method", json::Value::string(std::move(method))},
                                {"params", json::by_content(std::move(params))}});
}

json::Value text(std::string s) { return json::Value::string(std::move(s)); }

json::Value object_of(std::vector<json::Value::Member> members) { return json::Value::object(std::move(members)); }

}  // namespace

Task<Result<json::Value>> rpc_request(tls::HttpClient& client, std::string url, std::string method,
                                      json::Value params) {
    const json::Value envelope = envelope_of(std::move(method), std::move(params));
    tls::HttpRequest req;
    req.method = "POST";
    req.url = std::move(url);
    req.headers.emplace_back("content-type", "application/json");
    req.body = json::dump(envelope);
    auto sent = co_await client.send(std::move(req));
    // Without a response the exchange itself failed. The HTTP status is not consulted, so a JSON
    // error body sent with a 4xx or 5xx status still reaches the parser and is reported as an RPC
    // error.
    if (!sent.response()) co_return err("RPC request failed: " + sent.error());
    // An answer arrived but its body could not be read whole: never parse what came of it.
    if (!sent.ok()) co_return err("RPC response parse failed: " + sent.error());
    auto parsed = json::parse(utf8_lossy(sent->body));
    if (!parsed.ok()) co_return err("RPC response parse failed: " + parsed.error());
    json::Value v = json::by_content(std::move(parsed).value());
    // An answer that is not an object is returned as it is, which is why callers test is_object
    // before looking for "result".
    if (v.is_object()) {
        if (const json::Value* e = v.find("error")) co_return err("RPC error: " + json::dump(*e));
    }
    co_return v;
}

Task<Result<quindarex_sdk::tx::Hash>> get_recent_blockhash(tls::HttpClient& client, std::string url) {
    // Built before the await: GCC 12 miscompiles initializer lists inside a co_await expression.
    json::Value params = json::Value::array({object_of({{"commitment", text("finalized")}})});
    QX_CO_TRY(json::Value v, co_await rpc_request(client, std::move(url), "getLatestBlockhash", std::move(params)));
    // Each step down through "result", "value" and "blockhash" gives null when the level above is
    // absent or not an object, so these malformed shapes all end in the one missing-blockhash
    // error.
    const json::Value* hash = nullptr;
    const json::Value* result = v.is_object() ? v.find("result") : nullptr;
    const json::Value* value = result && result->is_object() ? result->find("value") : nullptr;
    if (value && value->is_object()) hash = value->find("blockhash");
    if (!hash || !hash->is_string()) co_return err("Missing blockhash in response");
    auto parsed = quindarex_sdk::tx::Hash::from_base58(hash->as_string());
    if (!parsed.ok()) co_return err("Invalid blockhash: " + parsed.error());
    co_return parsed.value();
}

namespace {

Task<Result<std::string>> submit_wire_and_confirm(tls::HttpClient& client, std::string url,
                                                  Result<std::vector<std::uint8_t>> wire,
                                                  maker_tx::ConfirmTiming timing) {
    // Serialising happens before this task is awaited; its failure travels in with the arguments
    // and surfaces here, before anything is sent.
    if (!wire.ok()) co_return err("Serialize tx: " + wire.error());
    std::string b64 = quindarex::base64_encode(wire.value());
    json::Value params = json::Value::array(
        {text(b64), object_of({{"encoding", text("base64")}, {"skipPreflight", json::Value::boolean(false)}})});
    // The url is copied rather than moved because the confirmation below still needs it.
    QX_CO_TRY(json::Value v, co_await rpc_request(client, url, "sendTransaction", std::move(params)));
    const json::Value* result = v.is_object() ? v.find("result") : nullptr;
    if (!result || !result->is_string()) co_return err("Missing signature in sendTransaction response");
    std::string signature = result->as_string();
    // By now the endpoint has accepted the transaction and returned its signature. An error from
    // here on therefore does not prove that nothing was sent, and a caller must not take it as
    // leave to send again.
    QX_CO_TRY_VOID(co_await maker_tx::confirm_transaction(client, std::move(url), signature, timing));
    co_return signature;
}

}  // namespace

Task<Result<std::string>> send_and_confirm_tx(tls::HttpClient& client, std::string url,
                                              const quindarex_sdk::tx::VersionedTransaction& tx,
                                              maker_tx::ConfirmTiming timing) {
    // Not a coroutine: the transaction is serialised now, so a task awaited later never reaches back into it.
    return submit_wire_and_confirm(client, std::move(url), tx.serialize(), timing);
}

}  // namespace quindarex::transfer
