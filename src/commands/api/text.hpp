#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quindarex::api_text {

// Decodes UTF-8 with each invalid sequence replaced by U+FFFD, as a body read "as text" is.
std::string utf8_lossy(std::string_view bytes);
// The first `n` Unicode scalar values of valid UTF-8 text.
std::string first_chars(std::string_view utf8, std::size_t n);
// name=value pairs joined by "&", form-encoded (space as "+", bytes outside A-Z a-z 0-9 * - . _ as %XX).
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace quindarex::api_text
