/*
 * Provides the standard surroundings of the signing flow and an overload that runs it with them.
 */
#include "maker_api/api.hpp"
#include "maker_tx/sign_confirm.hpp"

namespace quindarex::maker_tx {

FlowEnv FlowEnv::standard() {
    FlowEnv env;
    env.client = &tls::client();
    env.api_base = quindarex::api_base();
    return env;
}

Task<Result<std::string>> api_post_sign_confirm(SharedState& state, std::string api_key, std::string path,
                                                std::string body, std::string wallet_pubkey,
                                                bool use_configured_target) {
    // The temporary environment is passed by reference; it lives until this co_await finishes, so
    // the task must not be stored for later.
    co_return co_await api_post_sign_confirm(state, std::move(api_key), std::move(path), std::move(body),
                                             std::move(wallet_pubkey), use_configured_target, FlowEnv::standard());
}

}  // namespace quindarex::maker_tx
