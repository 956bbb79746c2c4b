#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindarex::tls {

// The maker's host names, settings of the build.
std::string_view maker_api_host();
std::string_view maker_stream_host();
std::string_view maker_web_host();
// The two SubjectPublicKeyInfo pins of the maker's hosts, settings of the build.
std::vector<std::string> maker_spki_pins();

}  // namespace quindarex::tls
