#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "core/secret/secret_bytes.hpp"
#include "state/app_state.hpp"

namespace quindarex::wallet {

// The reply of an unlock: every unlocked key after the pass, then the listed wallets still locked.
struct UnlockResult {
    std::vector<std::string> unlocked;
    std::vector<std::string> still_locked;
    bool operator==(const UnlockResult&) const = default;
};
std::string unlock_result_json(const UnlockResult& r);

// The typed passphrase fills an empty wallet list by a scan and fails when nothing opens;
// the keychain passphrase does neither.
enum class UnlockMode { Passphrase, Keychain };

// Decrypts every listed, still-locked wallet without holding the state lock, then stores what opened.
Task<Result<UnlockResult>> unlock_pass(SharedStatePtr state, SecretString passphrase, UnlockMode mode);

// Copies a text argument into a secret and wipes the source.
SecretString take_secret(std::string& text);

}  // namespace quindarex::wallet
