#pragma once

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "maker_tx/confirm.hpp"
#include "sdk/tx/hash.hpp"
#include "sdk/tx/send_target.hpp"
#include "sdk/tx/versioned_transaction.hpp"
#include "tls/client.hpp"

namespace quindarex::transfer {

// The endpoint for transfers and balances, by the one rule every JSON-RPC road follows.
using quindarex_sdk::tx::rpc_url_or_default;

// One JSON-RPC 2.0 call; the whole answer whatever the HTTP status. Texts: "RPC request failed: {}",
// "RPC response parse failed: {}", "RPC error: {}" (any "error" member, null included). The params go out and
// the answer comes back for their content (keys sorted, see by_content).
Task<Result<json::Value>> rpc_request(tls::HttpClient& client, std::string url, std::string method, json::Value params);

// The finalized latest blockhash. Texts: "Missing blockhash in response", "Invalid blockhash: {}".
Task<Result<quindarex_sdk::tx::Hash>> get_recent_blockhash(tls::HttpClient& client, std::string url);

// Submits with preflight on and waits for confirmation. Texts: "Serialize tx: {}",
// "Missing signature in sendTransaction response", then the confirmation's own.
Task<Result<std::string>> send_and_confirm_tx(tls::HttpClient& client, std::string url,
                                              const quindarex_sdk::tx::VersionedTransaction& tx,
                                              maker_tx::ConfirmTiming timing = {});

}  // namespace quindarex::transfer
