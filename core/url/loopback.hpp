#pragma once

#include <string_view>

namespace quindarex {

// Whether `url` starts with `scheme` ("http://", "ws://") and names this machine: the host exactly
// localhost, 127.0.0.1 or [::1], an optional numeric port, and no user-info.
bool is_loopback_url(std::string_view url, std::string_view scheme);

}  // namespace quindarex
