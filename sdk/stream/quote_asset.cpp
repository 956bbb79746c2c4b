/*
 * Names the quote asset from the mint in a market context, falling back to "SOL" for an absent
 * context, venue or match.
 */
#include "sdk/stream/quote_asset.hpp"

#include <string_view>

namespace quindarex_sdk::stream {

namespace {

constexpr std::string_view kUsd1Mint = "USD1ttGY1N17NEEHLmELoaybftRBUSErhqYiQzvEmuB";
constexpr std::string_view kUsdcMint = "USDCoctVLVnvTXBEuP9s8hntucdJokbo17RwHuNXemT";

// The pointer refers into ctx and is valid only while ctx lives; null means none of the three
// venues is present.
const std::string* first_quote_mint(const quindarex::stream_protocol::MarketContextMsg& ctx) {
    if (ctx.meteora_dbc) return &ctx.meteora_dbc->quote_mint;
    if (ctx.raydium_launchpad) return &ctx.raydium_launchpad->quote_mint;
    if (ctx.raydium_cpmm) return &ctx.raydium_cpmm->quote_mint;
    return nullptr;
}

}  // namespace

std::string derive_quote_asset(const std::optional<quindarex::stream_protocol::MarketContextMsg>& ctx) {
    if (!ctx) return "SOL";
    const std::string* mint = first_quote_mint(*ctx);
    // Both mints share one label, so a USDC pair also reads "USD1".
    if (mint && (*mint == kUsd1Mint || *mint == kUsdcMint)) return "USD1";
    return "SOL";
}

}  // namespace quindarex_sdk::stream
