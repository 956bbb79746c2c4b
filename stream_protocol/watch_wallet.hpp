#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "stream_protocol/wire_fields.hpp"

namespace quindarex::stream_protocol {

// How the service buys for the user when a watched wallet buys: from `wallet_pubkey`, in lamports and
// optionally in millionths of USD1.
struct AutoBuyConfigMsg {
    std::string wallet_pubkey;
    std::uint64_t amount_quote_units = 0;
    std::optional<std::uint64_t> amount_usd1_units;
    bool operator==(const AutoBuyConfigMsg&) const = default;
};

// One watched outside wallet.
struct WatchWalletEntryMsg {
    std::string pubkey;
    std::optional<AutoBuyConfigMsg> auto_buy;
    bool operator==(const WatchWalletEntryMsg&) const = default;
};

template <>
struct WireRecord<AutoBuyConfigMsg> {
    using R = AutoBuyConfigMsg;
    static constexpr std::string_view expecting = "struct AutoBuyConfigMsg";
    static constexpr auto fields = std::make_tuple(member("wallet_pubkey", &R::wallet_pubkey),
                                                   member("amount_quote_units", &R::amount_quote_units),
                                                   member("amount_usd1_units", &R::amount_usd1_units));
};

template <>
struct WireRecord<WatchWalletEntryMsg> {
    using R = WatchWalletEntryMsg;
    static constexpr std::string_view expecting = "struct WatchWalletEntryMsg";
    static constexpr auto fields = std::make_tuple(member("pubkey", &R::pubkey), member("auto_buy", &R::auto_buy));
};

}  // namespace quindarex::stream_protocol
