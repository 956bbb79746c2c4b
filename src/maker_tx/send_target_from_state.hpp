#pragma once

#include "core/result.hpp"
#include "sdk/tx/send_target.hpp"
#include "state/app_config.hpp"

namespace quindarex {

// The configured target; the caller holds the shared-state lock. "rpc" and "astralane" are matched exactly,
// anything else is the Helius Sender. The RPC target's URL follows rpc_url_or_default, whose text a refused
// URL gives; an Astralane region that is not one DNS label gives "Astralane region must be a single name of
// letters, digits and hyphens".
Result<quindarex_sdk::tx::SendTarget> send_target_from_state(const AppConfig& config);

}  // namespace quindarex
