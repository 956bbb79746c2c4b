#pragma once

#include <string>
#include <string_view>

namespace quindarex::tls {

// The registered reason phrase of an HTTP status code ("Not Found" for 404), else "<unknown status code>".
std::string_view reason_phrase(long status);
// The status as its number, a blank and its reason phrase: "404 Not Found".
std::string status_text(long status);

}  // namespace quindarex::tls
