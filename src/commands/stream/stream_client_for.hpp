#pragma once

#include <string>

#include "core/result.hpp"
#include "framework/endpoints.hpp"
#include "sdk/stream/stream_client.hpp"

namespace quindarex {

// The product's stream client: the built-in endpoint and pins, unless the headless host's overrides name a test
// service (its URL, an extra trust anchor read from `stream_ca_file`, its pins).
Result<quindarex_sdk::stream::StreamClient> stream_client_for(std::string api_key, const EndpointOverrides& overrides);

}  // namespace quindarex
