/*
 * Connects the wallet commands to the functions that carry them out. Handlers read their arguments
 * by name, call the wallet function and turn its result into JSON text, a list, a flag or null.
 * Passphrases and imported keys travel as SecretString. Commands that use the application's state
 * receive it from the context, while exporting, listing and checking for wallets work without it.
 */
#include "commands/wallet/register.hpp"

#include "commands/wallet/wallet_commands.hpp"

namespace quindarex {

namespace {

using namespace wallet;

// Reads the argument as ordinary text and passes it to take_secret, so that handlers deal with a
// SecretString from there on.
Result<SecretString> secret_arg(const CommandCall& call, std::string_view key) {
    QX_TRY(std::string text, arg<std::string>(call, key));
    return take_secret(text);
}

CommandAnswer answer_text(const std::string& s) { return answer_json(s); }

Task<CommandAnswer> cmd_generate_wallet(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(SecretString passphrase, secret_arg(call, "passphrase"));
    QX_CO_TRY(std::string name, co_await generate_wallet(ctx.state, std::move(passphrase)));
    co_return answer_text(name);
}

Task<CommandAnswer> cmd_import_wallet(CommandContext& ctx, const CommandCall& call) {
    // Arguments are read in turn, so if both are missing the error is about the secret key.
    QX_CO_TRY(SecretString secret, secret_arg(call, "secretKeyB58"));
    QX_CO_TRY(SecretString passphrase, secret_arg(call, "passphrase"));
    QX_CO_TRY(std::string name, co_await import_wallet(ctx.state, std::move(secret), std::move(passphrase)));
    co_return answer_text(name);
}

Task<CommandAnswer> cmd_export_private_key(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(std::string pubkey, arg<std::string>(call, "pubkey"));
    QX_CO_TRY(SecretString passphrase, secret_arg(call, "passphrase"));
    // The passphrase comes with the call itself, and no state is passed, so this does not depend
    // on the wallet having been unlocked earlier.
    QX_CO_TRY(SecretString secret, export_private_key(pubkey, passphrase));
    co_return answer_text(secret.str());
}

Task<CommandAnswer> cmd_delete_wallet(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string pubkey, arg<std::string>(call, "pubkey"));
    // Only success or failure matters here; success is answered with null.
    QX_CO_TRY_VOID(co_await delete_wallet(ctx.state, std::move(pubkey)));
    co_return answer_null();
}

Task<CommandAnswer> cmd_list_wallets(CommandContext&, const CommandCall&) {
    QX_CO_TRY(std::vector<std::string> names, list_wallets());
    co_return answer_json(names);
}

// Answers a plain flag and has no error path of its own, unlike the listing above.
Task<CommandAnswer> cmd_has_wallet(CommandContext&, const CommandCall&) { co_return answer_json(has_wallet()); }

Task<CommandAnswer> cmd_get_wallet_pubkey(CommandContext& ctx, const CommandCall&) {
    auto first = co_await get_wallet_pubkey(ctx.state);
    // Having no wallet key to report is a normal outcome, answered with null rather than an error.
    if (!first) co_return answer_null();
    co_return answer_text(*first);
}

Task<CommandAnswer> cmd_lock_wallet(CommandContext& ctx, const CommandCall&) {
    co_await lock_wallet(ctx.state);
    co_return answer_null();
}

Task<CommandAnswer> cmd_unlock_wallet(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(SecretString passphrase, secret_arg(call, "passphrase"));
    QX_CO_TRY(UnlockResult result, co_await unlock_wallet(ctx.state, std::move(passphrase)));
    // The result has its own JSON writer, so it does not go through answer_json.
    co_return unlock_result_json(result);
}

}  // namespace

// These strings are the names callers use, so renaming one breaks its callers even though the code
// still compiles.
void register_wallet_commands(CommandTable& t) {
    t.add("generate_wallet", cmd_generate_wallet);
    t.add("import_wallet", cmd_import_wallet);
    t.add("export_private_key", cmd_export_private_key);
    t.add("delete_wallet", cmd_delete_wallet);
    t.add("list_wallets", cmd_list_wallets);
    t.add("has_wallet", cmd_has_wallet);
    t.add("get_wallet_pubkey", cmd_get_wallet_pubkey);
    t.add("lock_wallet", cmd_lock_wallet);
    t.add("unlock_wallet", cmd_unlock_wallet);
}

}  // namespace quindarex
