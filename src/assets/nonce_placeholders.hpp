#pragma once

#include <string_view>

namespace quindarex::assets {

// Texts that the build writes into stored pages and the serving step replaces by a fresh nonce per response.
inline constexpr std::string_view kScriptNoncePlaceholder = "__QUINDAREX_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__QUINDAREX_STYLE_NONCE__";

}  // namespace quindarex::assets
