/*
 * Starts from the built-in base URLs of four market-data services, lets each supplied override
 * replace its own entry, and prints diagnostics as single lines on stderr.
 */
#include "commands/portfolio/market_endpoints.hpp"

#include <cstdio>

namespace quindarex::portfolio {

MarketEndpoints market_endpoints(const EndpointOverrides& overrides) {
    MarketEndpoints e{QUINDAREX_DEXSCREENER_BASE, QUINDAREX_JUPITER_BASE, QUINDAREX_COINGECKO_BASE,
                      QUINDAREX_GECKOTERMINAL_BASE};
    if (overrides.dexscreener) e.dexscreener = *overrides.dexscreener;
    if (overrides.jupiter) e.jupiter = *overrides.jupiter;
    if (overrides.coingecko) e.coingecko = *overrides.coingecko;
    if (overrides.geckoterminal) e.geckoterminal = *overrides.geckoterminal;
    return e;
}

void warn(std::string_view message) {
    // A string_view need not end in a null byte, so the precision tells fprintf where to stop.
    std::fprintf(stderr, "WARN portfolio: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace quindarex::portfolio
