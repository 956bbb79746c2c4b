#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "stream_protocol/market_type.hpp"
#include "stream_protocol/venue_records.hpp"
#include "stream_protocol/wire_fields.hpp"

namespace quindarex::stream_protocol {

// The market of a position: its venue and the venue records the service sent. Nothing ties `market_type`
// to the records present; they stay as they came.
struct MarketContextMsg {
    MarketTypeMsg market_type = MarketTypeMsg::PumpFun;
    std::optional<PumpFunContextMsg> pumpfun;
    std::optional<PumpSwapContextMsg> pumpswap;
    std::optional<MeteoraDbcContextMsg> meteora_dbc;
    std::optional<MeteoraDammV2ContextMsg> meteora_damm_v2;
    std::optional<RaydiumLaunchpadContextMsg> raydium_launchpad;
    std::optional<RaydiumCpmmContextMsg> raydium_cpmm;
    bool operator==(const MarketContextMsg&) const = default;
};

template <>
struct WireRecord<MarketContextMsg> {
    using R = MarketContextMsg;
    static constexpr std::string_view expecting = "struct MarketContextMsg";
    static constexpr auto fields = std::make_tuple(
        member("market_type", &R::market_type), member("pumpfun", &R::pumpfun), member("pumpswap", &R::pumpswap),
        member("meteora_dbc", &R::meteora_dbc), member("meteora_damm_v2", &R::meteora_damm_v2),
        member("raydium_launchpad", &R::raydium_launchpad), member("raydium_cpmm", &R::raydium_cpmm));
};

// The in-memory JSON form kept with a position: keys sorted at every level, absent venues left out.
nlohmann::json market_context_to_json(const MarketContextMsg& ctx);

}  // namespace quindarex::stream_protocol
