#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quindarex {

bool is_valid_utf8(std::string_view s);
// Each ill-formed sequence (its maximal well-formed prefix, at least one byte) becomes one U+FFFD.
std::string utf8_lossy(std::string_view s);
// The first `n` Unicode scalar values of valid UTF-8 text, never cut inside a character.
std::string first_chars(std::string_view utf8, std::size_t n);

// Valid UTF-8 text without the Unicode white space (the White_Space property) at either end.
std::string_view trim_whitespace(std::string_view utf8);

}  // namespace quindarex
