/*
 * Builds an nlohmann JSON tree from a market context. The market type is set by hand, and the
 * venue records that are present go through one helper driven by their field tables.
 */
#include "stream_protocol/market_context.hpp"

#include "stream_protocol/record_codec.hpp"

namespace quindarex::stream_protocol {

namespace {

// Ignores the writing rules of the table: an empty optional is left out here even where its rule
// is Write::Always. Values are converted by nlohmann itself, with no descent into nested wire
// records.
template <class T>
nlohmann::json record_to_json(const T& rec) {
    // Made an object at once, so a record with nothing to write gives {} and not null.
    nlohmann::json out = nlohmann::json::object();
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& spec) {
                const auto& value = rec.*(spec.member);
                using M = std::remove_cvref_t<decltype(value)>;
                if constexpr (is_optional<M>::value) {
                    if (value) out[std::string(spec.name)] = *value;
                } else {
                    out[std::string(spec.name)] = value;
                }
            };
            (void)one;
            (one(f), ...);
        },
        WireRecord<T>::fields);
    return out;
}

}  // namespace

nlohmann::json market_context_to_json(const MarketContextMsg& ctx) {
    nlohmann::json out = nlohmann::json::object();
    out["market_type"] = std::string(wire_name(ctx.market_type));
    if (ctx.pumpfun) out["pumpfun"] = record_to_json(*ctx.pumpfun);
    if (ctx.pumpswap) out["pumpswap"] = record_to_json(*ctx.pumpswap);
    if (ctx.meteora_dbc) out["meteora_dbc"] = record_to_json(*ctx.meteora_dbc);
    if (ctx.meteora_damm_v2) out["meteora_damm_v2"] = record_to_json(*ctx.meteora_damm_v2);
    if (ctx.raydium_launchpad) out["raydium_launchpad"] = record_to_json(*ctx.raydium_launchpad);
    if (ctx.raydium_cpmm) out["raydium_cpmm"] = record_to_json(*ctx.raydium_cpmm);
    return out;
}

}  // namespace quindarex::stream_protocol
