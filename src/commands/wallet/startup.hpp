#pragma once

#include "state/app_config.hpp"

namespace quindarex::wallet {

// Moves a legacy keystore whose key is in the wallet list into the wallets folder (start-up's third step).
void migrate_legacy_keystore(const AppConfig& config);

}  // namespace quindarex::wallet
