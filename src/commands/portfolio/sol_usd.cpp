/*
 * Supplies the USD price of SOL from CoinGecko behind a short-lived cache shared by the process.
 * The price is held as whole micro-dollars in one atomic and its time in another. A request is
 * made only when nothing is cached or the entry has aged out. A failed request leaves the cache as
 * it was and returns nothing, even if an expired price is still stored.
 */
#include "commands/portfolio/sol_usd.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"

namespace quindarex::portfolio {

SolUsdCache& sol_usd_cache() {
    static SolUsdCache cache;
    return cache;
}

std::uint64_t unix_now_seconds() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return s > 0 ? static_cast<std::uint64_t>(s) : 0;
}

std::optional<double> read_sol_price(const std::string& body) {
    auto parsed = json::parse(body);
    if (!parsed.ok()) return std::nullopt;
    // A repeated member counts by its last value, as for any JSON value held for its content.
    const json::Value& v = parsed.value();
    if (!v.is_object()) return std::nullopt;
    const json::Value* sol = v.find_last("solana");
    if (!sol || !sol->is_object()) return std::nullopt;
    const json::Value* usd = sol->find_last("usd");
    if (!usd || !usd->is_number()) return std::nullopt;
    return usd->as_number();
}

std::uint64_t to_micro_usd(double price) {
    double scaled = price * 1'000'000.0;
    // The negated test catches NaN, and the 2^64 bound keeps the cast in range. A price of 142.5
    // becomes 142500000; 0.0000004 truncates to 0, which get_sol_usd later reads as an empty
    // cache.
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(scaled);
}

Task<std::optional<double>> get_sol_usd(tls::HttpClient& client, std::string coingecko_base, SolUsdCache& cache,
                                        std::function<std::uint64_t()> now_fn) {
    const std::uint64_t now = now_fn();
    const std::uint64_t cached = cache.cached.load(std::memory_order_relaxed);
    const std::uint64_t fetched_at = cache.fetched_at.load(std::memory_order_relaxed);
    // If the clock has been set back, the age becomes 0; a plain unsigned subtraction would wrap
    // to a huge number and expire the entry.
    const std::uint64_t age = now > fetched_at ? now - fetched_at : 0;
    // An entry aged 29 seconds is still served, while one aged 30 is fetched again.
    if (cached != 0 && age < kSolUsdFreshSeconds) co_return static_cast<double>(cached) / 1'000'000.0;

    tls::HttpRequest req;
    req.url = coingecko_base + "/api/v3/simple/price?ids=solana&vs_currencies=usd";
    auto sent = co_await client.send(std::move(req));
    if (!sent.ok()) co_return std::nullopt;
    std::optional<double> price = read_sol_price(sent->body);
    if (!price) co_return std::nullopt;
    cache.cached.store(to_micro_usd(*price), std::memory_order_relaxed);
    // The time was taken before the request, so a slow answer shortens the entry's life and does
    // not stretch it.
    cache.fetched_at.store(now, std::memory_order_relaxed);
    // The fresh price is returned as read, whereas later cached answers carry it truncated to
    // micro-dollars.
    co_return price;
}

Task<std::optional<double>> get_sol_usd(tls::HttpClient& client, std::string coingecko_base) {
    std::function<std::uint64_t()> clock = unix_now_seconds;
    co_return co_await get_sol_usd(client, std::move(coingecko_base), sol_usd_cache(), std::move(clock));
}

}  // namespace quindarex::portfolio
