/*
 * Builds the body pair by pair in the order given, keeping duplicates; an empty list gives an
 * empty string.
 */
#include "maker_api/text.hpp"

#include "core/url/percent.hpp"

namespace quindarex::api_text {

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        // Each pair writes at least its "=", so out is empty only before the first one.
        if (!out.empty()) out += '&';
        out += form_urlencode(k);
        out += '=';
        out += form_urlencode(v);
    }
    return out;
}

}  // namespace quindarex::api_text
