#pragma once

#include <string>
#include <string_view>

namespace quindarex::wallet {

bool is_valid_utf8(std::string_view s);
// Each ill-formed sequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view s);

}  // namespace quindarex::wallet
