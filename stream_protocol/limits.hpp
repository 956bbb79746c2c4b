/*
 * Holds the limits of a session and maps them to their JSON names, which lets the shared codec
 * read and write them without code of their own.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "stream_protocol/wire_fields.hpp"

namespace quindarex::stream_protocol {

// The limits the service announces for a session; the client acts on none of them.
struct LimitsMsg {
    std::uint32_t hi_capacity = 0;
    std::uint64_t pnl_flush_ms = 0;
    std::uint32_t max_positions_per_session = 0;
    std::uint32_t max_wallets_per_session = 0;
    std::uint32_t max_positions_per_wallet = 0;
    std::uint32_t max_sessions_per_api_key = 0;
    std::uint32_t max_watch_wallets_per_session = 0;
    bool operator==(const LimitsMsg&) const = default;
};

template <>
struct WireRecord<LimitsMsg> {
    using R = LimitsMsg;
    // Starts the expected length when an array is too short: "struct LimitsMsg with 7 elements".
    // There is no tag, so the record cannot be passed to encode_tagged as a message.
    static constexpr std::string_view expecting = "struct LimitsMsg";
    // The order matters when reading an array: item 0 fills hi_capacity, item 1 pnl_flush_ms, and
    // so on.
    static constexpr auto fields =
        std::make_tuple(member("hi_capacity", &R::hi_capacity), member("pnl_flush_ms", &R::pnl_flush_ms),
                        member("max_positions_per_session", &R::max_positions_per_session),
                        member("max_wallets_per_session", &R::max_wallets_per_session),
                        member("max_positions_per_wallet", &R::max_positions_per_wallet),
                        member("max_sessions_per_api_key", &R::max_sessions_per_api_key),
                        member("max_watch_wallets_per_session", &R::max_watch_wallets_per_session));
};

}  // namespace quindarex::stream_protocol
