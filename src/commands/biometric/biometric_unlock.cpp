#include "commands/biometric/biometric_commands.hpp"
#include "commands/biometric/blocking.hpp"
#include "commands/biometric/keychain.hpp"
#include "commands/biometric/prompt.hpp"

namespace quindarex::biometric {

Task<Result<wallet::UnlockResult>> biometric_unlock(SharedStatePtr state, platform::Biometric* facility,
                                                    platform::SecretStore* store) {
    auto outcome = co_await run_on_blocking_thread([facility] { return prompt_biometric(facility, kUnlockReason); });
    if (outcome.failure) co_return err("Touch ID task failed: " + *outcome.failure);
    if (!outcome.value.ok()) co_return std::move(outcome.value).take_error();
    QX_CO_TRY(SecretString passphrase, load_passphrase(store));
    co_return co_await wallet::unlock_pass(std::move(state), std::move(passphrase), wallet::UnlockMode::Keychain);
}

}  // namespace quindarex::biometric
