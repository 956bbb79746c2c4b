#pragma once

#include <string>
#include <string_view>

#include "framework/endpoints.hpp"

namespace quindarex::portfolio {

// Base URLs of the public market-data services, without a trailing slash.
struct MarketEndpoints {
    std::string dexscreener;
    std::string jupiter;
    std::string coingecko;
    std::string geckoterminal;  // carries the API path
};

// The built-in bases, each replaced by its override when one is given.
MarketEndpoints market_endpoints(const EndpointOverrides& overrides);

// A diagnostic line for the developer; the interface never sees it.
void warn(std::string_view message);

}  // namespace quindarex::portfolio
