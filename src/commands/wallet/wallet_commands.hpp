/*
 * Wallet operations over keystore files and the shared state: those that need the state are
 * coroutines taking it by shared pointer, while export, listing and the existence check use files
 * alone and run synchronously.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "core/secret/secret_bytes.hpp"
#include "keystore/unlock_pass.hpp"
#include "state/app_state.hpp"

namespace quindarex::wallet {

Task<Result<std::string>> generate_wallet(SharedStatePtr state, SecretString passphrase);
Task<Result<std::string>> import_wallet(SharedStatePtr state, SecretString secret_key_b58, SecretString passphrase);
Result<SecretString> export_private_key(std::string_view pubkey, const SecretString& passphrase);
Task<Result<void>> delete_wallet(SharedStatePtr state, std::string pubkey);
Result<std::vector<std::string>> list_wallets();
// Looks at file names only, so it can be true while list_wallets returns nothing.
bool has_wallet();
Task<std::optional<std::string>> get_wallet_pubkey(SharedStatePtr state);
Task<void> lock_wallet(SharedStatePtr state);
Task<Result<UnlockResult>> unlock_wallet(SharedStatePtr state, SecretString passphrase);

}  // namespace quindarex::wallet
