/*
 * Connects the biometric commands to the platform facilities in the command context. Handlers that
 * reach the keyring pack the call into a closure, run it on a thread of its own and translate the
 * outcome into a command answer; the unlock command leaves that threading to biometric_unlock.
 * Facilities travel as raw pointers, which must stay valid until the call on the other thread has
 * returned.
 */
#include "commands/biometric/register.hpp"

#include "commands/biometric/biometric_commands.hpp"
#include "commands/biometric/blocking.hpp"
#include "commands/biometric/keychain.hpp"
#include "commands/biometric/prompt.hpp"

namespace quindarex {

namespace {

using biometric::BlockingOutcome;

// A context without a platform yields null here and in store_of; the biometric functions accept
// null and answer with false or their own error.
platform::Biometric* facility_of(const CommandContext& ctx) { return ctx.platform ? ctx.platform->biometric : nullptr; }
platform::SecretStore* store_of(const CommandContext& ctx) { return ctx.platform ? ctx.platform->secrets : nullptr; }

Task<CommandAnswer> cmd_biometric_available(CommandContext& ctx, const CommandCall&) {
    co_return answer_json(biometric::is_biometric_hardware_available(facility_of(ctx)));
}

// A keyring call can wait on the user (a locked or missing collection asks for a password), so it runs on a
// thread of its own rather than on a runtime worker.
Task<CommandAnswer> cmd_biometric_enrolled(CommandContext& ctx, const CommandCall&) {
    platform::SecretStore* store = store_of(ctx);
    std::function<bool()> call = [store] { return biometric::passphrase_stored(store); };
    std::optional<bool> stored = co_await biometric::run_value_on_blocking_thread(std::move(call));
    // A call that threw or never started counts as not enrolled, so this command reports no error
    // of its own.
    co_return answer_json(stored.value_or(false));
}

Task<CommandAnswer> cmd_enable_biometric_unlock(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string text, arg<std::string>(call, "passphrase"));
    platform::SecretStore* store = store_of(ctx);
    // The closure holds the passphrase itself, because it runs on another thread and must not
    // refer to this coroutine's locals.
    std::function<Result<void>()> save = [store, passphrase = wallet::take_secret(text)] {
        return biometric::save_passphrase(store, passphrase);
    };
    BlockingOutcome outcome = co_await biometric::run_on_blocking_thread(std::move(save));
    // Uses the same prefix as save_passphrase, so the interface sees one form of message whether
    // the store refused or the call did not complete.
    if (outcome.failure) co_return err("Failed to save to keychain: " + *outcome.failure);
    // The call can complete and still carry an error from the store; without this step it would be
    // answered as a success.
    QX_CO_TRY_VOID(std::move(outcome.value));
    co_return answer_null();
}

Task<CommandAnswer> cmd_disable_biometric_unlock(CommandContext& ctx, const CommandCall&) {
    platform::SecretStore* store = store_of(ctx);
    std::function<Result<void>()> remove = [store] { return biometric::remove_passphrase(store); };
    BlockingOutcome outcome = co_await biometric::run_on_blocking_thread(std::move(remove));
    if (outcome.failure) co_return err("Failed to remove from keychain: " + *outcome.failure);
    QX_CO_TRY_VOID(std::move(outcome.value));
    co_return answer_null();
}

Task<CommandAnswer> cmd_biometric_unlock(CommandContext& ctx, const CommandCall&) {
    // An error from any step of the unlock ends the command here with its text unchanged; only a
    // finished unlock pass is turned into JSON.
    QX_CO_TRY(wallet::UnlockResult result,
              co_await biometric::biometric_unlock(ctx.state, facility_of(ctx), store_of(ctx)));
    co_return wallet::unlock_result_json(result);
}

}  // namespace

void register_biometric_commands(CommandTable& t) {
    t.add("biometric_available", cmd_biometric_available);
    t.add("biometric_enrolled", cmd_biometric_enrolled);
    t.add("enable_biometric_unlock", cmd_enable_biometric_unlock);
    t.add("disable_biometric_unlock", cmd_disable_biometric_unlock);
    t.add("biometric_unlock", cmd_biometric_unlock);
}

}  // namespace quindarex
