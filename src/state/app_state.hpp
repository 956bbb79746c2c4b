#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/runtime/async_mutex.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/stream/stream_handle.hpp"
#include "state/app_config.hpp"
#include "state/position_info.hpp"

namespace quindarex {

// The backend's shared state; it lives only inside SharedState's mutex.
struct AppState {
    AppConfig config;
    std::map<std::string, Keypair> unlocked_keypairs;  // by base58 public key
    std::optional<quindarex_sdk::stream::StreamHandle> stream_handle;
    std::map<std::uint64_t, PositionInfo> positions;
    std::set<std::uint64_t> sells_in_flight;
    std::uint64_t sol_lamports = 0;
    std::uint64_t usd1_units = 0;
    // Raised by every lock, so an unlock pass that began before it does not bring its keys back afterwards.
    std::uint64_t lock_generation = 0;
    // Raised by every disconnect and lock, so a connect that was waiting for its first connection meanwhile
    // stops the stream it started instead of storing it.
    std::uint64_t stream_generation = 0;
    // The id of the last StreamHandle made.
    std::uint64_t stream_sessions_started = 0;

    explicit AppState(AppConfig c) : config(std::move(c)) {}
};

using SharedState = Locked<AppState>;
using SharedStatePtr = std::shared_ptr<SharedState>;

inline SharedStatePtr make_shared_state(AppConfig config) { return std::make_shared<SharedState>(std::move(config)); }

}  // namespace quindarex
