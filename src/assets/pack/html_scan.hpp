#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindarex::assets {

// The page with the style nonce placeholder in the `nonce` attribute of every inline style element.
std::string with_style_nonces(std::string_view html);

// The text of every inline script element (one without a `src` attribute), in document order.
std::vector<std::string> inline_scripts(std::string_view html);

}  // namespace quindarex::assets
