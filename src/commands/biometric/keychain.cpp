/*
 * Keeps one passphrase in the platform's secret store, under a fixed service and account. Each
 * function calls the store directly and blocks as long as it does, so coroutines run them through
 * the blocking-thread helpers. A null store gives an error, or false from the yes/no query.
 */
#include "commands/biometric/keychain.hpp"

#include "core/encoding/utf8.hpp"

namespace quindarex::biometric {

namespace {
constexpr const char* kNoKeyring = "no keyring is available";
}

Result<SecretString> load_passphrase(platform::SecretStore* store) {
    if (!store) return err("No saved passphrase found");
    auto data = store->get(kKeychainService, kKeychainAccount);
    // Every read error gets the text for a missing entry, so the store's own detail is not shown.
    if (!data.ok()) return err("No saved passphrase found");
    std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    if (!is_valid_utf8(text)) return err("Invalid passphrase data");
    return SecretString(std::string(text));
}

// Reads the entry itself, so this query can wait just as a load does.
bool passphrase_stored(platform::SecretStore* store) {
    return store && store->get(kKeychainService, kKeychainAccount).ok();
}

// The old entry is removed before the put; that result is dropped, since a first save has nothing
// to remove.
Result<void> save_passphrase(platform::SecretStore* store, const SecretString& passphrase) {
    if (!store) return err(std::string("Failed to save to keychain: ") + kNoKeyring);
    (void)store->remove(kKeychainService, kKeychainAccount);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(passphrase.view().data());
    SecretBytes data(bytes, passphrase.view().size());
    auto saved = store->put(kKeychainService, kKeychainAccount, data);
    if (!saved.ok()) return err("Failed to save to keychain: " + saved.error());
    return ok();
}

Result<void> remove_passphrase(platform::SecretStore* store) {
    if (!store) return err(std::string("Failed to remove from keychain: ") + kNoKeyring);
    auto removed = store->remove(kKeychainService, kKeychainAccount);
    if (!removed.ok()) return err("Failed to remove from keychain: " + removed.error());
    return ok();
}

}  // namespace quindarex::biometric
