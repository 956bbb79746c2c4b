#include "commands/transfer/rpc_client.hpp"

#include "core/encoding/base64.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "sdk/tx/send_target.hpp"
#include "sdk/tx/submit.hpp"

namespace quindarex::transfer {

Task<Result<nlohmann::json>> rpc_request(tls::HttpClient& client, std::string url, std::string method,
                                         nlohmann::json params) {
    nlohmann::json envelope = {
        {"id", 1}, {"jsonrpc", "2.0"}, {"method", std::move(method)}, {"params", std::move(params)}};
    tls::HttpRequest req;
    req.method = "POST";
    req.url = std::move(url);
    req.headers.emplace_back("content-type", "application/json");
    req.body = json::dump(envelope);
    auto sent = co_await client.send(std::move(req));
    if (!sent.response()) co_return err("RPC request failed: " + sent.error());
    // An answer arrived but its body could not be read whole: never parse what came of it.
    if (!sent.ok()) co_return err("RPC response parse failed: " + sent.error());
    auto parsed = json::parse(utf8_lossy(sent->body));
    if (!parsed.ok()) co_return err("RPC response parse failed: " + parsed.error());
    nlohmann::json v = json::to_nlohmann(parsed.value());
    if (v.is_object()) {
        if (auto e = v.find("error"); e != v.end()) co_return err("RPC error: " + json::dump(*e));
    }
    co_return v;
}

Task<Result<quindarex_sdk::tx::Hash>> get_recent_blockhash(tls::HttpClient& client, std::string url) {
    // Built before the await: GCC 12 miscompiles initializer lists inside a co_await expression.
    nlohmann::json params = nlohmann::json::array({{{"commitment", "finalized"}}});
    QX_CO_TRY(nlohmann::json v, co_await rpc_request(client, std::move(url), "getLatestBlockhash", std::move(params)));
    const nlohmann::json* hash = nullptr;
    if (v.is_object() && v.contains("result") && v["result"].is_object() && v["result"].contains("value") &&
        v["result"]["value"].is_object() && v["result"]["value"].contains("blockhash")) {
        hash = &v["result"]["value"]["blockhash"];
    }
    if (!hash || !hash->is_string()) co_return err("Missing blockhash in response");
    auto parsed = quindarex_sdk::tx::Hash::from_base58(hash->get<std::string>());
    if (!parsed.ok()) co_return err("Invalid blockhash: " + parsed.error());
    co_return parsed.value();
}

namespace {

Task<Result<std::string>> submit_wire_and_confirm(tls::HttpClient& client, std::string url,
                                                  Result<std::vector<std::uint8_t>> wire,
                                                  maker_tx::ConfirmTiming timing) {
    if (!wire.ok()) co_return err("Serialize tx: " + wire.error());
    std::string b64 = quindarex::base64_encode(wire.value());
    nlohmann::json params = nlohmann::json::array({b64, {{"encoding", "base64"}, {"skipPreflight", false}}});
    QX_CO_TRY(nlohmann::json v, co_await rpc_request(client, url, "sendTransaction", std::move(params)));
    const nlohmann::json* result = v.is_object() && v.contains("result") ? &v["result"] : nullptr;
    if (!result || !result->is_string()) co_return err("Missing signature in sendTransaction response");
    std::string signature = result->get<std::string>();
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
