#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "error_log/store.hpp"
#include "maker_tx/confirm.hpp"
#include "maker_tx/tx_validate.hpp"
#include "sdk/tx/send_target.hpp"
#include "state/app_state.hpp"
#include "tls/client.hpp"

namespace quindarex::maker_tx {

// What the flow talks to; the command path uses the pinned client, the API base and the built-in hosts.
struct FlowEnv {
    tls::HttpClient* client = nullptr;
    std::string api_base;
    quindarex_sdk::tx::SendHosts hosts = quindarex_sdk::tx::SendHosts::built_in();
    ConfirmTiming timing;
    // Where failed answers and submissions are logged; the process's log when none.
    error_log::ErrorLogStore* log = nullptr;

    static FlowEnv standard();
    error_log::ErrorLogStore& log_target() const { return log ? *log : error_log::log_store(); }
};

// POST the request to the maker's API, check the returned transaction, sign it with the unlocked wallet,
// submit it (the configured target when use_configured_target, else the JSON-RPC endpoint) and wait for
// confirmation. Answers the signature. `body` is the request's JSON text.
Task<Result<std::string>> api_post_sign_confirm(SharedState& state, std::string api_key, std::string path,
                                                std::string body, std::string wallet_pubkey,
                                                bool use_configured_target);
Task<Result<std::string>> api_post_sign_confirm(SharedState& state, std::string api_key, std::string path,
                                                std::string body, std::string wallet_pubkey, bool use_configured_target,
                                                const FlowEnv& env);

// Signs under the state lock (the lock is never held across a network call), then submits and confirms.
Task<Result<std::string>> sign_submit_confirm(SharedState& state, ValidatedTx validated, std::string wallet_pubkey,
                                              bool use_configured_target, const FlowEnv& env);

// One submission; a failure is answered at once and logged in the background.
Task<Result<std::string>> submit_and_confirm(quindarex_sdk::tx::SendTarget target, std::string signed_tx_b64,
                                             std::string rpc_url, const FlowEnv& env);

}  // namespace quindarex::maker_tx
