#pragma once

#include <string>
#include <string_view>

namespace quindarex::tls {

// Removes a URL's query, fragment and user-info from a text about it (RPC URLs often carry keys there).
std::string redact_url_secrets(std::string_view text, std::string_view url);

}  // namespace quindarex::tls
