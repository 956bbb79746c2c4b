/*
 * Turns a payer and a list of instructions into a legacy message, and wraps such a message in a
 * transaction with empty signature slots. Roles are merged per key first, then the keys are laid
 * out by role, and only after that can the instructions be rewritten as one-byte indices into the
 * finished list.
 */
#include "commands/transfer/legacy_compile.hpp"

#include <algorithm>
#include <map>

namespace quindarex::transfer {

using quindarex_sdk::tx::CompiledInstruction;
using quindarex_sdk::tx::LegacyMessage;

namespace {

struct KeyRole {
    bool is_signer = false;
    bool is_writable = false;
};

}  // namespace

Result<LegacyMessage> compile_legacy_message(const Address& payer, std::span<const Instruction> instructions,
                                             const quindarex_sdk::tx::Hash& recent_blockhash) {
    std::map<Address, KeyRole> roles;  // ordered by key bytes
    for (const auto& ix : instructions) {
        roles.try_emplace(ix.program_id);
        for (const auto& meta : ix.accounts) {
            auto& r = roles[meta.pubkey];
            // Flags are only ever raised, so a key that is read-only in one instruction and
            // writable in another ends up writable.
            r.is_signer |= meta.is_signer;
            r.is_writable |= meta.is_writable;
        }
    }
    // The payer is put at index 0 by hand below; left in the map it would be listed twice.
    roles.erase(payer);

    std::vector<Address> groups[4];
    for (const auto& [key, r] : roles) {
        int g = r.is_signer ? (r.is_writable ? 0 : 1) : (r.is_writable ? 2 : 3);
        groups[g].push_back(key);
    }
    LegacyMessage msg;
    auto& body = msg.body;
    body.account_keys.push_back(payer);
    for (const auto& g : groups) body.account_keys.insert(body.account_keys.end(), g.begin(), g.end());
    // Indices are one byte, so 256 keys (0 to 255) is the ceiling, and the signer count, payer
    // included, must itself fit in a byte.
    if (body.account_keys.size() > 256 || 1 + groups[0].size() + groups[1].size() > 255) {
        return err("too many account keys in message");
    }

    // With payer P sending to a plain writable key Q, the keys are P, Q, program, and the three
    // counts are 1, 0 and 1.
    body.header.num_required_signatures = static_cast<std::uint8_t>(1 + groups[0].size() + groups[1].size());
    body.header.num_readonly_signed_accounts = static_cast<std::uint8_t>(groups[1].size());
    body.header.num_readonly_unsigned_accounts = static_cast<std::uint8_t>(groups[3].size());
    body.recent_blockhash = recent_blockhash;

    // The search cannot miss: each key looked up here was gathered from the same instructions or
    // is the payer.
    auto index_of = [&](const Address& k) {
        auto it = std::find(body.account_keys.begin(), body.account_keys.end(), k);
        return static_cast<std::uint8_t>(it - body.account_keys.begin());
    };
    for (const auto& ix : instructions) {
        CompiledInstruction c;
        c.program_id_index = index_of(ix.program_id);
        for (const auto& meta : ix.accounts) c.accounts.push_back(index_of(meta.pubkey));
        c.data = ix.data;
        body.instructions.push_back(std::move(c));
    }
    return msg;
}

quindarex_sdk::tx::VersionedTransaction unsigned_transaction(quindarex_sdk::tx::LegacyMessage message) {
    quindarex_sdk::tx::VersionedTransaction tx;
    tx.signatures.resize(message.body.header.num_required_signatures);
    tx.message.message = std::move(message);
    return tx;
}

}  // namespace quindarex::transfer
