#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "sdk/stream/wallet_proof.hpp"
#include "state/app_state.hpp"
#include "tls/http_result.hpp"

// Registering a wallet with the maker's API by proof of its key, and removing it there.
namespace quindarex::account {

// {label?, message, signature, wallet_pubkey}, keys sorted; an empty label is sent as an empty string.
std::string register_wallet_body(const quindarex_sdk::stream::WalletProof& proof,
                                 const std::optional<std::string>& label);
std::string unregister_wallet_body(const std::string& wallet_pubkey);

// POST /v1/wallets/register; the answer body is not read on success.
Task<Result<void>> post_wallet_registration(const std::string& api_key, std::string body);
// The same request, answering the HTTP client's outcome as it stands (for callers that only log a failure).
Task<tls::HttpResult> send_wallet_registration(const std::string& api_key, std::string body);

// The proof is made under the shared-state lock with the wallet's unlocked key; the request runs after it.
Task<Result<void>> register_wallet(SharedStatePtr state, std::string wallet_pubkey, std::optional<std::string> label);
// Needs no key: a locked wallet can be removed too.
Task<Result<void>> unregister_wallet(SharedStatePtr state, std::string wallet_pubkey);

}  // namespace quindarex::account
