#pragma once

#include <cstdint>
#include <tuple>

#include "stream_protocol/wire_fields.hpp"

namespace quindarex::stream_protocol {

// One liquidity band: how many tokens sell within a slippage, and what share of the position that covers.
struct SlippageBandMsg {
    std::uint16_t slippage_bps = 0;
    std::uint64_t max_tokens = 0;
    double coverage_pct = 0.0;
    bool operator==(const SlippageBandMsg&) const = default;
};

template <>
struct WireRecord<SlippageBandMsg> {
    using R = SlippageBandMsg;
    static constexpr std::string_view expecting = "struct SlippageBandMsg";
    static constexpr auto fields =
        std::make_tuple(member("slippage_bps", &R::slippage_bps), member("max_tokens", &R::max_tokens),
                        member("coverage_pct", &R::coverage_pct));
};

}  // namespace quindarex::stream_protocol
