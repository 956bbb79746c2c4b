/*
 * Builds the stream's list of watched wallets, turning decimal buy amounts into whole units and
 * attaching an auto-buy where one applies.
 */
#include "stream_settings/watch_wallets_to_msg.hpp"

#include <limits>

namespace quindarex {

namespace {

constexpr double kLamportsPerSol = 1'000'000'000.0;
constexpr double kUsd1Units = 1'000'000.0;

}  // namespace

std::uint64_t to_whole_units(double amount, double units_per_one) {
    double product = amount * units_per_one;
    // Negated so that NaN, which fails the comparison, ends here together with zero and negatives.
    if (!(product > 0.0)) return 0;
    // 2^64 is exactly representable; anything at or above it does not fit.
    if (product >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    // The checks above keep the product in range, without which this cast would be undefined. A
    // product of 0.9 becomes 0.
    return static_cast<std::uint64_t>(product);
}

std::vector<stream_protocol::WatchWalletEntryMsg> watch_wallets_to_msg(const std::vector<WatchWalletConfig>& wallets,
                                                                       const std::optional<std::string>& first_wallet,
                                                                       bool mirror_usd1) {
    std::vector<stream_protocol::WatchWalletEntryMsg> out;
    out.reserve(wallets.size());
    for (const auto& w : wallets) {
        stream_protocol::WatchWalletEntryMsg entry{w.pubkey, std::nullopt};
        bool usd1_applies = mirror_usd1 && w.buy_amount_usd1 > 0.0;
        if (first_wallet && w.enabled && (w.buy_amount > 0.0 || usd1_applies)) {
            stream_protocol::AutoBuyConfigMsg buy;
            buy.wallet_pubkey = *first_wallet;
            // Can be 0 when only the USD1 amount qualifies: buy_amount 0 and buy_amount_usd1 5.0
            // with mirroring on give 0 and 5,000,000 units.
            buy.amount_quote_units = to_whole_units(w.buy_amount, kLamportsPerSol);
            if (usd1_applies) buy.amount_usd1_units = to_whole_units(w.buy_amount_usd1, kUsd1Units);
            entry.auto_buy = std::move(buy);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace quindarex
