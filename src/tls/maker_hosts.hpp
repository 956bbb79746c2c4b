#pragma once

#include <string_view>

namespace quindarex::tls {

// The maker's host names, settings of the build.
std::string_view maker_api_host();
std::string_view maker_stream_host();
std::string_view maker_web_host();

}  // namespace quindarex::tls
