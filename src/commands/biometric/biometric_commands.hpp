#pragma once

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "keystore/unlock_pass.hpp"
#include "platform/biometric.hpp"
#include "platform/secret_store.hpp"
#include "state/app_state.hpp"

namespace quindarex::biometric {

// Asks the platform's biometric check, reads the stored passphrase and runs the keychain unlock pass.
Task<Result<wallet::UnlockResult>> biometric_unlock(SharedStatePtr state, platform::Biometric* facility,
                                                    platform::SecretStore* store);

}  // namespace quindarex::biometric
