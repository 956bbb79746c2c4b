#include "maker_tx/send_target_from_state.hpp"

namespace quindarex {

using quindarex_sdk::tx::SendTarget;

Result<SendTarget> send_target_from_state(const AppConfig& config) {
    if (config.send_mode == "rpc") {
        QX_TRY(std::string url, quindarex_sdk::tx::rpc_url_or_default(config.rpc_url));
        return SendTarget::rpc(std::move(url));
    }
    if (config.send_mode == "astralane") {
        // The region is pasted into the gateway's host name, which carries the key and the signed transaction.
        if (!quindarex_sdk::tx::is_dns_label(config.astralane_region)) {
            return err("Astralane region must be a single name of letters, digits and hyphens");
        }
        return SendTarget::astralane(config.astralane_api_key.value_or(""), config.astralane_region);
    }
    return SendTarget::helius_sender();
}

}  // namespace quindarex
