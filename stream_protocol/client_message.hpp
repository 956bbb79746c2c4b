/*
 * Gives each client message a plain struct and a field table, and joins the structs in one variant
 * that encode_client_message turns into JSON. The encoder visits the variant, writes the tag of
 * the alternative it holds as the "type" value, then walks that struct's table and fetches the
 * values through member pointers. The structs check nothing, so what a caller puts in is what gets
 * encoded. A new message needs a struct, a place in the variant and a WireRecord with a tag.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "stream_protocol/strategy_config.hpp"
#include "stream_protocol/watch_wallet.hpp"
#include "stream_protocol/wire_fields.hpp"

// What the client says to the stream service; written only, never read.
namespace quindarex::stream_protocol {

namespace client {

// The first alternative of ClientMessage, so a default-constructed message is a ping with time 0.
struct Ping {
    std::uint64_t client_time_ms = 0;
    bool operator==(const Ping&) const = default;
};

// Carries in one message the wallets, strategy and watch list that UpdateWallets, UpdateStrategy
// and UpdateWatchWallets send singly.
struct Configure {
    std::vector<std::string> wallet_pubkeys;
    StrategyConfigMsg strategy;
    std::optional<std::string> send_mode;
    std::optional<std::uint64_t> tip_lamports;
    std::vector<WatchWalletEntryMsg> watch_wallets;
    bool operator==(const Configure&) const = default;
};

struct UpdateStrategy {
    StrategyConfigMsg strategy;
    bool operator==(const UpdateStrategy&) const = default;
};

struct ClosePosition {
    // Nothing here demands that either member be set, or that just one is; with both empty the
    // message still encodes.
    std::optional<std::uint64_t> position_id;
    std::optional<std::string> token_account;
    bool operator==(const ClosePosition&) const = default;
};

struct RequestExitSignal {
    std::optional<std::uint64_t> position_id;
    std::optional<std::string> token_account;
    // Holds 0 to 65535 when set. A set 0 differs from unset and is written as a number.
    std::optional<std::uint16_t> slippage_bps;
    bool operator==(const RequestExitSignal&) const = default;
};

struct UpdateWallets {
    std::vector<std::string> wallet_pubkeys;
    bool operator==(const UpdateWallets&) const = default;
};

struct UpdateWatchWallets {
    std::vector<WatchWalletEntryMsg> watch_wallets;
    bool operator==(const UpdateWatchWallets&) const = default;
};

struct UpdatePositionStrategy {
    // Not optional, unlike the id in ClosePosition, so an id nobody filled in is written as 0.
    std::uint64_t position_id = 0;
    StrategyConfigMsg strategy;
    bool operator==(const UpdatePositionStrategy&) const = default;
};

}  // namespace client

using ClientMessage = std::variant<client::Ping, client::Configure, client::UpdateStrategy, client::ClosePosition,
                                   client::RequestExitSignal, client::UpdateWallets, client::UpdateWatchWallets,
                                   client::UpdatePositionStrategy>;

// One compact JSON text: "type" first, then the members in declared order under their writing rules.
std::string encode_client_message(const ClientMessage& msg);

// The encoder knows the struct through this table alone: a member added to the struct but not to
// the table still compiles and is silently not sent.
template <>
struct WireRecord<client::Ping> {
    using R = client::Ping;
    // Becomes the "type" value, so a ping with time 5 encodes as
    // {"type":"ping","client_time_ms":5}.
    static constexpr std::string_view tag = "ping";
    // Serves the failure texts of decode_fields; encoding does not use it.
    static constexpr std::string_view expecting = "struct variant ClientMessage::Ping";
    static constexpr auto fields = std::make_tuple(member("client_time_ms", &R::client_time_ms));
};

template <>
struct WireRecord<client::Configure> {
    using R = client::Configure;
    static constexpr std::string_view tag = "configure";
    static constexpr std::string_view expecting = "struct variant ClientMessage::Configure";
    // The send mode and the tip always stand, as null when none; an empty watch list is left out.
    static constexpr auto fields = std::make_tuple(
        member("wallet_pubkeys", &R::wallet_pubkeys), member("strategy", &R::strategy),
        member("send_mode", &R::send_mode, Write::Always), member("tip_lamports", &R::tip_lamports, Write::Always),
        member("watch_wallets", &R::watch_wallets, Write::IfNotEmpty));
};

template <>
struct WireRecord<client::UpdateStrategy> {
    using R = client::UpdateStrategy;
    static constexpr std::string_view tag = "update_strategy";
    static constexpr std::string_view expecting = "struct variant ClientMessage::UpdateStrategy";
    // The strategy's value sits under its own key and is not spread out beside "type".
    static constexpr auto fields = std::make_tuple(member("strategy", &R::strategy));
};

template <>
struct WireRecord<client::ClosePosition> {
    using R = client::ClosePosition;
    static constexpr std::string_view tag = "close_position";
    static constexpr std::string_view expecting = "struct variant ClientMessage::ClosePosition";
    // With id 7 and account "abc" the text is
    // {"type":"close_position","position_id":7,"token_account":"abc"}. No writing rule is named,
    // so the default of member() decides how an unset one is treated.
    static constexpr auto fields =
        std::make_tuple(member("position_id", &R::position_id), member("token_account", &R::token_account));
};

template <>
struct WireRecord<client::RequestExitSignal> {
    using R = client::RequestExitSignal;
    static constexpr std::string_view tag = "request_exit_signal";
    static constexpr std::string_view expecting = "struct variant ClientMessage::RequestExitSignal";
    static constexpr auto fields =
        std::make_tuple(member("position_id", &R::position_id), member("token_account", &R::token_account),
                        member("slippage_bps", &R::slippage_bps));
};

template <>
struct WireRecord<client::UpdateWallets> {
    using R = client::UpdateWallets;
    static constexpr std::string_view tag = "update_wallets";
    static constexpr std::string_view expecting = "struct variant ClientMessage::UpdateWallets";
    static constexpr auto fields = std::make_tuple(member("wallet_pubkeys", &R::wallet_pubkeys));
};

template <>
struct WireRecord<client::UpdateWatchWallets> {
    using R = client::UpdateWatchWallets;
    static constexpr std::string_view tag = "update_watch_wallets";
    static constexpr std::string_view expecting = "struct variant ClientMessage::UpdateWatchWallets";
    // Uses the default rule of member(), while Configure names IfNotEmpty for its list, so the
    // treatment of an empty list is settled separately in the two messages.
    static constexpr auto fields = std::make_tuple(member("watch_wallets", &R::watch_wallets));
};

template <>
struct WireRecord<client::UpdatePositionStrategy> {
    using R = client::UpdatePositionStrategy;
    static constexpr std::string_view tag = "update_position_strategy";
    static constexpr std::string_view expecting = "struct variant ClientMessage::UpdatePositionStrategy";
    static constexpr auto fields =
        std::make_tuple(member("position_id", &R::position_id), member("strategy", &R::strategy));
};

}  // namespace quindarex::stream_protocol
