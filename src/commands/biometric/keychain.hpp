#pragma once

#include <string_view>

#include "core/result.hpp"
#include "core/secret/secret_bytes.hpp"
#include "platform/secret_store.hpp"

namespace quindarex::biometric {

inline constexpr std::string_view kKeychainService = "io.quindarex.app";
inline constexpr std::string_view kKeychainAccount = "wallet-passphrase";

// The stored passphrase; `store` may be absent when the platform has no keyring.
Result<SecretString> load_passphrase(platform::SecretStore* store);
bool passphrase_stored(platform::SecretStore* store);
Result<void> save_passphrase(platform::SecretStore* store, const SecretString& passphrase);
Result<void> remove_passphrase(platform::SecretStore* store);

}  // namespace quindarex::biometric
