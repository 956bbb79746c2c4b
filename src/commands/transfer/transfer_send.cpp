/*
 * Builds, signs and submits SOL and token transfers. Each entry point parses its addresses and
 * prepares the instructions, then build_sign_send fetches a blockhash, compiles the message, signs
 * it and waits for confirmation. The shared state is locked twice, briefly, once for the endpoint
 * and once for signing, and is not held during network calls. A wallet that is not unlocked is
 * therefore noticed only after the blockhash has been fetched.
 */
#include <array>
#include <utility>

#include "commands/transfer/ata.hpp"
#include "commands/transfer/instructions.hpp"
#include "commands/transfer/legacy_compile.hpp"
#include "commands/transfer/rpc_client.hpp"
#include "commands/transfer/transfer_commands.hpp"
#include "tls/client.hpp"

namespace quindarex::transfer {

namespace {

using quindarex_sdk::tx::Hash;
using quindarex_sdk::tx::LegacyMessage;
using quindarex_sdk::tx::Signature;
using quindarex_sdk::tx::VersionedTransaction;

Result<Address> parse_address(const std::string& text, const char* what) {
    auto a = Address::from_base58(text);
    if (!a.ok()) return err(std::string("Invalid ") + what + " address: " + a.error());
    return a;
}

Task<Result<std::string>> configured_rpc_url(SharedState& state) {
    std::string configured;
    {
        // Copies the setting out so that the lock ends with this scope.
        auto s = co_await state.lock();
        configured = s->config.rpc_url;
    }
    co_return rpc_url_or_default(configured);
}

// Signs under the state lock with the sender's unlocked key, found by its text exactly as the caller gave it.
Task<Result<VersionedTransaction>> sign_as_sender(SharedState& state, const std::string& from_text, const Address& from,
                                                  LegacyMessage message) {
    // The signature covers exactly these bytes, so they are taken before the message is moved into
    // the transaction; the message must not change afterwards.
    QX_CO_TRY(std::vector<std::uint8_t> bytes, message.serialize());
    VersionedTransaction tx = unsigned_transaction(std::move(message));
    auto s = co_await state.lock();
    auto it = s->unlocked_keypairs.find(from_text);
    if (it == s->unlocked_keypairs.end()) co_return err("Wallet not unlocked");
    // A keystore whose content does not match its name must not sign for that address.
    if (it->second.pubkey() != from.bytes) co_return err("Unlocked key does not belong to the sender address");
    // The iterator points into the shared map, so signing has to finish before the unlock on the
    // next line.
    const SignatureBytes sig = it->second.sign(bytes);
    s.unlock();
    // The sender was compiled as payer, which puts it at key index 0, and signatures line up with
    // the leading keys. The slot exists because the payer makes the required count at least 1.
    tx.signatures.at(0) = Signature::from(sig);
    co_return tx;
}

Task<Result<std::string>> build_sign_send(SharedState& state, const std::string& from_text, const Address& from,
                                          std::span<const Instruction> instructions) {
    QX_CO_TRY(std::string url, co_await configured_rpc_url(state));
    auto& client = tls::client();
    // The blockhash is part of the signed bytes, so it must be known before compiling and signing.
    QX_CO_TRY(Hash blockhash, co_await get_recent_blockhash(client, url));
    QX_CO_TRY(LegacyMessage message, compile_legacy_message(from, instructions, blockhash));
    QX_CO_TRY(VersionedTransaction tx, co_await sign_as_sender(state, from_text, from, std::move(message)));
    co_return co_await send_and_confirm_tx(client, url, tx);
}

}  // namespace

Task<Result<std::string>> send_sol(SharedStatePtr state, std::string from_pubkey, std::string to_address,
                                   std::uint64_t lamports) {
    // The recipient is checked first here, whereas send_spl_token checks the sender first; with
    // both invalid, this order decides which error is shown.
    QX_CO_TRY(Address to, parse_address(to_address, "recipient"));
    QX_CO_TRY(Address from, parse_address(from_pubkey, "sender"));
    // Passed on as a span, so the array must stay in this frame until the awaited send is done.
    const std::array<Instruction, 1> instructions{system_transfer_instruction(from, to, lamports)};
    co_return co_await build_sign_send(*state, from_pubkey, from, instructions);
}

Task<Result<std::string>> send_spl_token(SharedStatePtr state, std::string from_pubkey, std::string to_address,
                                         std::string mint_text, std::uint64_t amount, std::uint8_t decimals) {
    QX_CO_TRY(Address from, parse_address(from_pubkey, "sender"));
    QX_CO_TRY(Address to, parse_address(to_address, "recipient"));
    QX_CO_TRY(Address mint, parse_address(mint_text, "mint"));
    // Tokens move between the token accounts derived from each wallet and the mint, not between
    // the wallet addresses themselves.
    QX_CO_TRY(Address source, get_ata(from, mint));
    QX_CO_TRY(Address destination, get_ata(to, mint));
    QX_CO_TRY(Instruction create, create_ata_instruction(from, to, mint));
    // Order matters: the recipient's token account has to exist before the transfer can credit it.
    // The sender pays for its creation.
    const std::array<Instruction, 2> instructions{
        std::move(create), transfer_checked_instruction(source, mint, destination, from, amount, decimals)};
    co_return co_await build_sign_send(*state, from_pubkey, from, instructions);
}

}  // namespace quindarex::transfer
