#include "commands/biometric/biometric_commands.hpp"
#include "commands/biometric/keychain.hpp"
#include "commands/biometric/prompt.hpp"
#include "commands/registry.hpp"

namespace quindarex {

namespace {

platform::Biometric* facility_of(const CommandContext& ctx) { return ctx.platform ? ctx.platform->biometric : nullptr; }
platform::SecretStore* store_of(const CommandContext& ctx) { return ctx.platform ? ctx.platform->secrets : nullptr; }

Task<CommandAnswer> cmd_biometric_available(CommandContext& ctx, const CommandCall&) {
    co_return answer_json(biometric::is_biometric_hardware_available(facility_of(ctx)));
}

Task<CommandAnswer> cmd_biometric_enrolled(CommandContext& ctx, const CommandCall&) {
    co_return answer_json(biometric::passphrase_stored(store_of(ctx)));
}

Task<CommandAnswer> cmd_enable_biometric_unlock(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string text, arg<std::string>(call, "passphrase"));
    SecretString passphrase = wallet::take_secret(text);
    QX_CO_TRY_VOID(biometric::save_passphrase(store_of(ctx), passphrase));
    co_return answer_null();
}

Task<CommandAnswer> cmd_disable_biometric_unlock(CommandContext& ctx, const CommandCall&) {
    QX_CO_TRY_VOID(biometric::remove_passphrase(store_of(ctx)));
    co_return answer_null();
}

Task<CommandAnswer> cmd_biometric_unlock(CommandContext& ctx, const CommandCall&) {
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
