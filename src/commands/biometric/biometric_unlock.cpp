/*
 * Chains the prompt, the passphrase read and the unlock pass, each started only when the step
 * before it succeeded, so the keyring is not read until the user has been accepted. The two
 * platform calls block, so each gets its own thread.
 */
#include "commands/biometric/biometric_commands.hpp"
#include "commands/biometric/blocking.hpp"
#include "commands/biometric/keychain.hpp"
#include "commands/biometric/prompt.hpp"

namespace quindarex::biometric {

Task<Result<wallet::UnlockResult>> biometric_unlock(SharedStatePtr state, platform::Biometric* facility,
                                                    platform::SecretStore* store) {
    std::function<Result<void>()> prompt = [facility] { return prompt_biometric(facility, kUnlockReason); };
    auto outcome = co_await run_on_blocking_thread(std::move(prompt));
    // failure means that the call threw or its thread did not start; a refusal by the prompt
    // itself arrives in value and keeps its own text.
    if (outcome.failure) co_return err("Touch ID task failed: " + *outcome.failure);
    if (!outcome.value.ok()) co_return std::move(outcome.value).take_error();
    // The keyring may wait on the user too, so it is read off the runtime's workers as well.
    std::function<Result<SecretString>()> load = [store] { return load_passphrase(store); };
    auto loaded = co_await run_value_on_blocking_thread(std::move(load));
    if (!loaded) co_return err("No saved passphrase found");
    QX_CO_TRY(SecretString passphrase, std::move(*loaded));
    co_return co_await wallet::unlock_pass(std::move(state), std::move(passphrase), wallet::UnlockMode::Keychain);
}

}  // namespace quindarex::biometric
