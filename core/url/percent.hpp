#pragma once

#include <string>
#include <string_view>

namespace quindarex {

// Keeps the unreserved characters A-Z a-z 0-9 - . _ ~ and writes every other byte as "%" and two upper-case
// hexadecimal digits: a path segment or a query value that reaches the server exactly as given.
std::string percent_encode(std::string_view text);

// The application/x-www-form-urlencoded form: A-Z a-z 0-9 * - . _ kept, a blank as "+", every other byte
// as "%" and two upper-case hexadecimal digits.
std::string form_urlencode(std::string_view text);

// "%41" becomes "A"; a "%" without two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view s);

}  // namespace quindarex
