#pragma once

#include <cstddef>
#include <string_view>

namespace quindarex::tls {

// The public web roots compiled in at build time, as PEM.
std::string_view compiled_roots_pem();
std::size_t compiled_roots_count();

}  // namespace quindarex::tls
