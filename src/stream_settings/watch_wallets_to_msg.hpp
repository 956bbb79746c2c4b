#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/app_config.hpp"
#include "stream_protocol/watch_wallet.hpp"

namespace quindarex {

// One entry per watched wallet, same order; the label is not sent. Auto-buy goes with an entry only when
// there is a first active wallet to buy from, the wallet is enabled and a SOL or applicable USD1 amount is
// above zero.
std::vector<stream_protocol::WatchWalletEntryMsg> watch_wallets_to_msg(const std::vector<WatchWalletConfig>& wallets,
                                                                       const std::optional<std::string>& first_wallet,
                                                                       bool mirror_usd1);

// An amount times its unit count as whole units: truncated toward zero, NaN and negatives 0, too large
// the largest value.
std::uint64_t to_whole_units(double amount, double units_per_one);

}  // namespace quindarex
