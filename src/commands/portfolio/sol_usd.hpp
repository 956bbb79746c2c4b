#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/runtime/asio.hpp"
#include "tls/client.hpp"

namespace quindarex::portfolio {

// The last fetched SOL price in micro-dollars (0: none) and the Unix second taken before that fetch.
// Read and written without a lock: a torn pair costs at most one extra request.
struct SolUsdCache {
    std::atomic<std::uint64_t> cached{0};
    std::atomic<std::uint64_t> fetched_at{0};
};

// The process-wide cache.
SolUsdCache& sol_usd_cache();

// Whole seconds since the Unix epoch, 0 before it.
std::uint64_t unix_now_seconds();

// A cached price stays fresh for this many seconds.
inline constexpr std::uint64_t kSolUsdFreshSeconds = 30;

// The USD price of one SOL: from the cache while it is fresh, else fetched (and cached when above zero).
// Nothing when no price is to be had; never an error.
Task<std::optional<double>> get_sol_usd(tls::HttpClient& client, std::string coingecko_base, SolUsdCache& cache,
                                        std::function<std::uint64_t()> now);

// The same with the process-wide cache and the system clock.
Task<std::optional<double>> get_sol_usd(tls::HttpClient& client, std::string coingecko_base);

// The price read from a simple-price answer: "solana"."usd" when it is a JSON number.
std::optional<double> read_sol_price(const std::string& body);

// Micro-dollars truncated toward zero; negative and NaN give 0, too large the largest value.
std::uint64_t to_micro_usd(double price);

}  // namespace quindarex::portfolio
