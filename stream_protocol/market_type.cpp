/*
 * Translates market types to and from text through two name tables indexed by the enum's value.
 * Decoding accepts a string or a one-key map, and both forms end in the same name lookup, so they
 * share its failure text.
 */
#include "stream_protocol/market_type.hpp"

#include <string>

#include "core/json/read.hpp"

namespace quindarex::stream_protocol {

namespace {

// Must keep the order of the enum and of kMarketTypes: "pump_swap" at index 1 has to meet
// PumpSwap, whose value is 1. A swapped pair would still compile.
constexpr std::array<std::string_view, 6> kWireNames = {"pump_fun",        "pump_swap",         "meteora_dbc",
                                                        "meteora_damm_v2", "raydium_launchpad", "raydium_cpmm"};
constexpr std::array<std::string_view, 6> kDisplayNames = {"PumpFun",       "PumpSwap",         "MeteoraDbc",
                                                           "MeteoraDammV2", "RaydiumLaunchpad", "RaydiumCpmm"};

// The match is exact, including case, so "PumpSwap" is refused with the list of accepted names.
Result<MarketTypeMsg> by_wire_name(const std::string& name) {
    for (std::size_t i = 0; i < kWireNames.size(); ++i) {
        if (kWireNames[i] == name) return kMarketTypes[i];
    }
    std::string expected = "one of ";
    for (std::size_t i = 0; i < kWireNames.size(); ++i) {
        if (i != 0) expected += ", ";
        expected += "`" + std::string(kWireNames[i]) + "`";
    }
    return err("unknown variant `" + name + "`, expected " + expected);
}

}  // namespace

std::string_view wire_name(MarketTypeMsg t) { return kWireNames[static_cast<std::size_t>(t)]; }

std::string_view display_name(MarketTypeMsg t) { return kDisplayNames[static_cast<std::size_t>(t)]; }

Result<MarketTypeMsg> decode_market_type(const json::Value& v) {
    if (v.is_string()) return by_wire_name(v.as_string());
    if (v.is_object()) {
        if (v.members().size() != 1) return json::invalid_value(v, "map with a single key");
        const auto& [name, content] = v.members().front();
        // The name is judged before the content, so {"nope":5} fails for its name and not for the
        // 5.
        QX_TRY(MarketTypeMsg t, by_wire_name(name));
        bool unit = content.is_null() || (content.is_object() && content.members().empty());
        if (!unit) return json::invalid_type(content, "unit");
        return t;
    }
    return json::invalid_type(v, "string or map");
}

}  // namespace quindarex::stream_protocol
