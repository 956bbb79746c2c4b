#include "lib/startup.hpp"

namespace quindarex {

// Filled by the keystore: nothing to migrate or scan until then.
void migrate_legacy_keystore(const AppConfig&) {}
std::vector<std::string> scan_wallets_for_startup() { return {}; }

}  // namespace quindarex
