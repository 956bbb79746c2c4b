/*
 * Creates, imports, exports, deletes, lists and locks wallets kept as encrypted keystore files.
 * New and imported keys share one path: the pair is encrypted, saved to disk and only then added
 * to the unlocked pairs in the shared state. Deletion also starts with the file and edits the
 * state afterwards, so a failed file step leaves memory unchanged. Export and listing work from
 * disk alone, and the fields of the shared state are touched here only under its asynchronous
 * lock.
 */
#include "commands/wallet/wallet_commands.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/encoding/base58.hpp"
#include "keystore/keystore.hpp"
#include "settings/settings_file.hpp"

namespace quindarex::wallet {

namespace fs = std::filesystem;

namespace {

// Every code point with the Unicode White_Space property, in UTF-8: keys pasted from web pages often carry U+00A0.
constexpr std::string_view kWhiteSpace[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

// Length in bytes of the white space at the front, or 0, which ends the loop in trim. No entry of
// the table is a prefix of another, so their order does not matter.
std::size_t white_space_prefix(std::string_view s) {
    for (auto w : kWhiteSpace) {
        if (s.starts_with(w)) return w.size();
    }
    return 0;
}

std::size_t white_space_suffix(std::string_view s) {
    for (auto w : kWhiteSpace) {
        if (s.ends_with(w)) return w.size();
    }
    return 0;
}

// Returns a view into the caller's text, not a copy. A space, U+00A0, "abc" and a newline lose 1
// and 2 bytes in front and 1 behind; text of white space alone becomes empty.
std::string_view trim(std::string_view s) {
    while (std::size_t n = white_space_prefix(s)) s.remove_prefix(n);
    while (std::size_t n = white_space_suffix(s)) s.remove_suffix(n);
    return s;
}

constexpr std::string_view kBase58Alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// The only way base58 decoding fails is a character outside the alphabet; name the first one.
std::string base58_failure(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (kBase58Alphabet.find(s[i]) == std::string_view::npos) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // A byte outside ASCII is only part of a character, so it is shown in hex: 0xE9 gives
            // digits 14 and 9, hence \xe9.
            std::string shown = c < 0x80 ? std::string(1, s[i])
                                         : "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) +
                                               std::string(1, "0123456789abcdef"[c & 15]);
            return "provided string contained invalid character '" + shown + "' at byte " + std::to_string(i);
        }
    }
    return "invalid base58 text";
}

// The file is written before the state is locked, so the lock is not held during encryption or
// disk work. The wallet list in the config is not changed here; the caller gets the public key as
// the wallet's name.
Task<Result<std::string>> store_new_keypair(SharedStatePtr state, Keypair keypair, SecretString passphrase) {
    std::string name = keypair.pubkey_b58();
    QX_CO_TRY(KeystoreV1 record, encrypt_keypair(keypair, passphrase.view()));
    QX_CO_TRY_VOID(save_keystore(record));
    {
        auto st = co_await state->lock();
        // Importing a wallet that is already unlocked replaces its entry.
        st->unlocked_keypairs.insert_or_assign(name, keypair);
    }
    co_return name;
}

// The match is case-sensitive and looks at the last extension only, so "a.json.tmp" does not
// count.
bool has_json_extension(const fs::path& p) { return p.extension() == ".json"; }

}  // namespace

Task<Result<std::string>> generate_wallet(SharedStatePtr state, SecretString passphrase) {
    co_return co_await store_new_keypair(std::move(state), Keypair::generate(), std::move(passphrase));
}

Task<Result<std::string>> import_wallet(SharedStatePtr state, SecretString secret_key_b58, SecretString passphrase) {
    // The view points into secret_key_b58, which lives in the coroutine's frame, so trimming makes
    // no further copy of the secret.
    std::string_view text = trim(secret_key_b58.view());
    auto decoded = base58_decode(text);
    if (!decoded) co_return err("Invalid base58: " + base58_failure(text));
    SecretBytes bytes(decoded->data(), decoded->size());
    // Wiped before the key is checked, so a rejected key leaves no plain bytes in this buffer
    // either.
    if (!decoded->empty()) wipe(decoded->data(), decoded->size());
    auto keypair = Keypair::from_bytes(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    if (!keypair.ok()) co_return err("Invalid keypair: " + keypair.error());
    co_return co_await store_new_keypair(std::move(state), std::move(keypair).value(), std::move(passphrase));
}

// Works from the keystore file even when the wallet is already unlocked, so the passphrase is
// needed each time.
Result<SecretString> export_private_key(std::string_view pubkey, const SecretString& passphrase) {
    QX_TRY(std::optional<KeystoreV1> record, load_keystore(pubkey));
    if (!record) return err("Wallet not found");
    QX_TRY(Keypair keypair, decrypt_keystore(*record, passphrase.view()));
    // A keystore copied over another wallet's file must not hand out that other wallet's secret under this name.
    if (keypair.pubkey_b58() != pubkey) return err("Keystore does not hold this wallet's key");
    std::string text = base58_encode(std::span<const std::uint8_t>(keypair.secret_bytes().data(), 64));
    return take_secret(text);
}

Task<Result<void>> delete_wallet(SharedStatePtr state, std::string pubkey) {
    if (auto path = keystore_path_for(pubkey)) {
        std::error_code ec;
        // A file that is already gone is no failure: the call goes on and still clears the wallet
        // from the config and from memory.
        if (fs::exists(*path, ec) && ::unlink(path->c_str()) != 0) {
            co_return err(std::string("Delete failed: ") + std::strerror(errno));
        }
    }
    auto st = co_await state->lock();
    auto& list = st->config.wallet_pubkeys;
    // Removes every occurrence: deleting A from A, B, A leaves B.
    list.erase(std::remove(list.begin(), list.end(), pubkey), list.end());
    st->unlocked_keypairs.erase(pubkey);
    // Saved while the lock is still held, so no other holder can change the config in between. If
    // saving fails, the change in memory stays.
    co_return save_config_to_disk(st->config);
}

Result<std::vector<std::string>> list_wallets() {
    std::vector<std::string> names;
    fs::path dir = wallets_dir();
    std::error_code ec;
    auto st = fs::status(dir, ec);
    // No folder yet means no wallets, not an error; a folder that exists but cannot be opened
    // fails below.
    if (ec || st.type() == fs::file_type::not_found) return names;
    fs::directory_iterator it(dir, ec);
    if (ec) return err("Read dir: " + ec.message());
    for (fs::directory_iterator end; it != end;) {
        fs::path p = it->path();
        if (has_json_extension(p)) {
            if (auto text = read_utf8_file(p); text.ok()) {
                // The name comes from the record, not from the file name. Files that cannot be
                // read or parsed are skipped, so one bad file does not hide the others.
                if (auto record = keystore_from_text(*text); record.ok()) names.push_back(record->pubkey);
            }
        }
        it.increment(ec);
        // Checked before the loop's own test, because a failed increment makes the iterator equal
        // to end and a partial list would pass for a complete one.
        if (ec) return err("Entry: " + ec.message());
    }
    return names;
}

bool has_wallet() {
    std::error_code ec;
    fs::directory_iterator it(wallets_dir(), ec);
    if (!ec) {
        for (fs::directory_iterator end; it != end;) {
            if (has_json_extension(it->path())) return true;
            it.increment(ec);
            // A failed scan is not reported; the legacy file still gets its chance to answer.
            if (ec) break;
        }
    }
    ec.clear();
    return fs::exists(legacy_keystore_path(), ec);
}

Task<std::optional<std::string>> get_wallet_pubkey(SharedStatePtr state) {
    auto st = co_await state->lock();
    if (st->config.wallet_pubkeys.empty()) co_return std::nullopt;
    co_return st->config.wallet_pubkeys.front();
}

Task<void> lock_wallet(SharedStatePtr state) {
    auto st = co_await state->lock();
    auto handle = std::move(st->stream_handle);
    // Leaves the field empty whatever the move left behind.
    st->stream_handle.reset();
    if (handle) {
        handle->abort_handle.abort();
        handle.reset();
    }
    st->unlocked_keypairs.clear();
    st->positions.clear();
    st->sol_lamports = 0;
    st->usd1_units = 0;
    // Raised under the same lock as the clearing, so a generation noted before this call no longer
    // matches once the cleared state is visible.
    ++st->lock_generation;
    ++st->stream_generation;
}

Task<Result<UnlockResult>> unlock_wallet(SharedStatePtr state, SecretString passphrase) {
    co_return co_await unlock_pass(std::move(state), std::move(passphrase), UnlockMode::Passphrase);
}

}  // namespace quindarex::wallet
