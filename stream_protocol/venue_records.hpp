/*
 * Gives each venue a plain struct of account texts and a WireRecord that lists them in wire order.
 * The records carry no tag, and their texts can coincide: a PumpSwapContextMsg without
 * `global_config` and a MeteoraDammV2ContextMsg both come out as an object with just "pool". The
 * venue must therefore be known from elsewhere before one of them is read.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "stream_protocol/wire_fields.hpp"

// The accounts of a market on each venue, as the service sends them (base58 text, not checked here).
namespace quindarex::stream_protocol {

// Has no members, so any two are equal; the type itself is all it tells.
struct PumpFunContextMsg {
    bool operator==(const PumpFunContextMsg&) const = default;
};

struct PumpSwapContextMsg {
    std::string pool;
    // The only optional account in these records; unset, it is left out of the text rather than
    // written as an empty string.
    std::optional<std::string> global_config;
    bool operator==(const PumpSwapContextMsg&) const = default;
};

struct MeteoraDbcContextMsg {
    std::string pool;
    std::string config;
    std::string quote_mint;
    bool operator==(const MeteoraDbcContextMsg&) const = default;
};

struct MeteoraDammV2ContextMsg {
    std::string pool;
    bool operator==(const MeteoraDammV2ContextMsg&) const = default;
};

struct RaydiumLaunchpadContextMsg {
    std::string pool;
    std::string config;
    std::string platform;
    std::string quote_mint;
    std::string user_quote_account;
    bool operator==(const RaydiumLaunchpadContextMsg&) const = default;
};

// Has the members of RaydiumLaunchpadContextMsg without `platform`, so `quote_mint` is third here
// and fourth there, which matters in the array form.
struct RaydiumCpmmContextMsg {
    std::string pool;
    std::string config;
    std::string quote_mint;
    std::string user_quote_account;
    bool operator==(const RaydiumCpmmContextMsg&) const = default;
};

template <>
struct WireRecord<PumpFunContextMsg> {
    static constexpr std::string_view expecting = "struct PumpFunContextMsg";
    // Spelled out as an empty tuple because IsWireRecord looks for `fields`; with it the type
    // still counts as a wire record, and its field_count is 0.
    static constexpr std::tuple<> fields{};
};

template <>
struct WireRecord<PumpSwapContextMsg> {
    using R = PumpSwapContextMsg;
    static constexpr std::string_view expecting = "struct PumpSwapContextMsg";
    static constexpr auto fields =
        std::make_tuple(member("pool", &R::pool), member("global_config", &R::global_config));
};

template <>
struct WireRecord<MeteoraDbcContextMsg> {
    using R = MeteoraDbcContextMsg;
    static constexpr std::string_view expecting = "struct MeteoraDbcContextMsg";
    static constexpr auto fields =
        std::make_tuple(member("pool", &R::pool), member("config", &R::config), member("quote_mint", &R::quote_mint));
};

template <>
struct WireRecord<MeteoraDammV2ContextMsg> {
    using R = MeteoraDammV2ContextMsg;
    static constexpr std::string_view expecting = "struct MeteoraDammV2ContextMsg";
    static constexpr auto fields = std::make_tuple(member("pool", &R::pool));
};

template <>
struct WireRecord<RaydiumLaunchpadContextMsg> {
    using R = RaydiumLaunchpadContextMsg;
    static constexpr std::string_view expecting = "struct RaydiumLaunchpadContextMsg";
    // Five texts of one type: swapping two member pointers would still compile and put accounts
    // under the wrong names, so keep each name beside its own member.
    static constexpr auto fields =
        std::make_tuple(member("pool", &R::pool), member("config", &R::config), member("platform", &R::platform),
                        member("quote_mint", &R::quote_mint), member("user_quote_account", &R::user_quote_account));
};

template <>
struct WireRecord<RaydiumCpmmContextMsg> {
    using R = RaydiumCpmmContextMsg;
    static constexpr std::string_view expecting = "struct RaydiumCpmmContextMsg";
    static constexpr auto fields =
        std::make_tuple(member("pool", &R::pool), member("config", &R::config), member("quote_mint", &R::quote_mint),
                        member("user_quote_account", &R::user_quote_account));
};

}  // namespace quindarex::stream_protocol
