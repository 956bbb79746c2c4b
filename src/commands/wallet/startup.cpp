#include "commands/wallet/startup.hpp"

#include <algorithm>
#include <system_error>

#include "keystore/keystore.hpp"

namespace quindarex::wallet {

void migrate_legacy_keystore(const AppConfig& config) {
    namespace fs = std::filesystem;
    fs::path legacy = wallet::legacy_keystore_path();
    std::error_code ec;
    auto st = fs::status(legacy, ec);
    if (ec || st.type() == fs::file_type::not_found) return;
    auto text = wallet::read_utf8_file(legacy);
    if (!text.ok()) return;
    auto record = wallet::keystore_from_text(*text);
    if (!record.ok()) return;
    const auto& list = config.wallet_pubkeys;
    if (std::find(list.begin(), list.end(), record->pubkey) == list.end()) return;
    // The legacy file goes only once its copy is safely in the wallets folder; otherwise the next start retries.
    if (!wallet::save_keystore(*record).ok()) return;
    fs::remove(legacy, ec);
}

}  // namespace quindarex::wallet
