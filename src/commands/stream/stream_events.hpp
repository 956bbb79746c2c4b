#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/stream/position_handle.hpp"
#include "state/position_info.hpp"
#include "stream_protocol/server_message.hpp"

// The events the session task pushes to the interface and their JSON payloads. The record payloads keep
// their declared member order; the map payloads list their members in ascending key order.
namespace quindarex {

namespace event {
inline constexpr const char* kStreamStatus = "stream-status";
inline constexpr const char* kStreamError = "stream-error";
inline constexpr const char* kBalanceUpdate = "balance-update";
inline constexpr const char* kPositionOpened = "position-opened";
inline constexpr const char* kPositionClosed = "position-closed";
inline constexpr const char* kExitSignal = "exit-signal";
inline constexpr const char* kExitSignalFailed = "exit-signal-failed";
inline constexpr const char* kPnlUpdate = "pnl-update";
inline constexpr const char* kLiquiditySnapshot = "liquidity-snapshot";
inline constexpr const char* kTradeTick = "trade-tick";
inline constexpr const char* kStreamDisconnected = "stream-disconnected";
}  // namespace event

inline constexpr const char* kExitSignalFailedText = "Transaction could not be signed or submitted";

// The "position-opened" event writes these members of the position's record: the opening's, without its PnL,
// trend and market context; `watched` only when true, the quote asset always.
using PositionOpenedPayload = PositionInfo;

// The texts are views into the message the payload was made from, which must outlive it: the event is written
// straight from the message, without copying its transaction first.
struct ExitSignalPayload {
    std::uint64_t position_id = 0;
    std::string_view unsigned_tx_b64;
    std::string_view reason;
    std::int64_t profit_units = 0;
    std::optional<std::string> tx_signature;
    std::string quote_asset;
    std::string_view mint;
    std::uint64_t position_tokens = 0;
    std::optional<std::uint64_t> sell_tokens;
    std::optional<std::uint32_t> level_index;
    bool watched = false;  // written only when true
    std::optional<std::string_view> mirror_source;
};

// The record of a freshly opened position: its handle's members, the message's `watched`, `mirror_source` and
// market context, the launch platform of its mint and the quote asset of
// the message's market context (always filled); no PnL yet.
PositionInfo position_info_from(const quindarex_sdk::stream::PositionHandle& handle,
                                const quindarex::stream_protocol::server::PositionOpened& msg);
// The payload of an exit signal of the handle's position, a view into `msg`; the signature when a submission
// returned one.
ExitSignalPayload exit_signal_payload(std::uint64_t handle_position_id,
                                      const quindarex::stream_protocol::server::ExitSignalWithTx& msg,
                                      std::optional<std::string> tx_signature);

std::string write_position_opened(const PositionOpenedPayload& p);
std::string write_exit_signal(const ExitSignalPayload& p);

std::string stream_status_payload(bool connected);  // "connected" or "reconnecting"
std::string stream_error_payload(const quindarex::stream_protocol::server::Error& msg);
std::string balance_update_payload(const quindarex::stream_protocol::server::BalanceUpdate& msg);
// `handle_position_id` is 0 when the session knew no handle for the message.
std::string position_closed_payload(std::uint64_t handle_position_id,
                                    const quindarex::stream_protocol::server::PositionClosed& msg);
std::string exit_signal_failed_payload(std::uint64_t handle_position_id, const std::string& reason);
std::string pnl_update_payload(std::uint64_t handle_position_id,
                               const quindarex::stream_protocol::server::PnlUpdate& msg);
std::string liquidity_snapshot_payload(const quindarex::stream_protocol::server::LiquiditySnapshot& msg);
std::string trade_tick_payload(const quindarex::stream_protocol::server::TradeTick& msg);
inline std::string stream_disconnected_payload() { return "null"; }

}  // namespace quindarex
