#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quindarex::api_text {

// name=value pairs joined by "&", form-encoded (space as "+", bytes outside A-Z a-z 0-9 * - . _ as %XX).
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace quindarex::api_text
