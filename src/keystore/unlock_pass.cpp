/*
 * Opens the listed wallets with one passphrase in three stages. It copies the wallet list, the
 * unlocked names and the lock generation under the state lock, derives and decrypts without it,
 * then takes the lock again to store the keys. The generation ties the two locked stages together,
 * and the reply is read from the shared map at the end.
 */
#include "keystore/unlock_pass.hpp"

#include <algorithm>

#include "core/json/write.hpp"
#include "keystore/keystore.hpp"
#include "settings/settings_file.hpp"

namespace quindarex::wallet {

// One wallet opened and none left gives {"unlocked":["A"],"still_locked":[]}.
std::string unlock_result_json(const UnlockResult& r) {
    json::Writer w;
    w.begin_object().key("unlocked").begin_array();
    for (const auto& k : r.unlocked) w.string(k);
    w.end_array().key("still_locked").begin_array();
    for (const auto& k : r.still_locked) w.string(k);
    w.end_array().end_object();
    return w.take();
}

Task<Result<UnlockResult>> unlock_pass(SharedStatePtr state, SecretString passphrase, UnlockMode mode) {
    std::vector<std::string> list;
    std::vector<std::string> already;
    std::uint64_t generation = 0;
    {
        // The lock ends with this block, since each wallet tried below costs an Argon2 run over 64
        // MiB.
        auto st = co_await state->lock();
        list = st->config.wallet_pubkeys;
        if (list.empty() && mode == UnlockMode::Passphrase) {
            auto found = scan_wallet_pubkeys();
            if (!found.empty()) {
                st->config.wallet_pubkeys = found;
                (void)save_config_to_disk(st->config);
                list = std::move(found);
            }
        }
        for (const auto& [k, kp] : st->unlocked_keypairs) already.push_back(k);
        generation = st->lock_generation;
    }
    if (list.empty()) {
        co_return err(mode == UnlockMode::Passphrase ? "No wallets found. Import or generate one first."
                                                     : "No wallets found");
    }

    std::vector<std::pair<std::string, Keypair>> opened;
    for (const auto& text : list) {
        if (std::find(already.begin(), already.end(), text) != already.end()) continue;
        auto record = load_keystore(text);
        // A keystore that cannot be read or parsed ends the whole pass, and keys opened so far are
        // dropped.
        if (!record.ok()) co_return std::move(record).take_error();
        // A listed wallet without a file is skipped and shows up as still locked.
        if (!*record) continue;
        auto kp = decrypt_keystore(**record, passphrase.view());
        if (!kp.ok()) continue;
        // A keystore holding another wallet's key would sign under the wrong name: it stays locked.
        if (kp->pubkey_b58() != text) continue;
        opened.emplace_back(text, std::move(kp).value());
    }
    // With some wallet already unlocked, a pass that opens nothing still succeeds and reports the
    // rest as locked.
    if (opened.empty() && already.empty() && mode == UnlockMode::Passphrase) {
        co_return err("Invalid passphrase or no matching wallets");
    }

    UnlockResult result;
    {
        auto st = co_await state->lock();
        // A lock that completed while the keys were derived stays in force.
        if (st->lock_generation == generation) {
            for (auto& [text, kp] : opened) st->unlocked_keypairs.insert_or_assign(text, std::move(kp));
        }
        opened.clear();
        // Read from the map, not from what was opened: if a lock came in between, wallets A and B
        // both end up in still_locked.
        for (const auto& [k, kp] : st->unlocked_keypairs) result.unlocked.push_back(k);
        for (const auto& text : list) {
            if (!st->unlocked_keypairs.contains(text)) result.still_locked.push_back(text);
        }
    }
    co_return result;
}

SecretString take_secret(std::string& text) {
    SecretString out(text);
    // The copy above must come first, as this destroys the text.
    if (!text.empty()) wipe(text.data(), text.size());
    text.clear();
    return out;
}

}  // namespace quindarex::wallet
