/*
 * Writes name=value pairs as one form-encoded string, working on bytes, so a multi-byte UTF-8
 * character becomes several %XX groups.
 */
#include "commands/api/text.hpp"

namespace quindarex::api_text {

// Pairs keep their order and repeated names stay: {"q", "a b&é"} gives q=a+b%26%C3%A9.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    static constexpr char hex[] = "0123456789ABCDEF";
    auto encode = [](std::string& out, std::string_view v) {
        // Taken as unsigned char because a negative value would index hex out of range below.
        for (unsigned char c : v) {
            bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                        c == '-' || c == '.' || c == '_';
            if (keep) {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
    };
    std::string out;
    for (const auto& [k, v] : pairs) {
        // After the first pair out holds at least "=", so even an empty name gets its separator.
        if (!out.empty()) out += '&';
        encode(out, k);
        out += '=';
        encode(out, v);
    }
    return out;
}

}  // namespace quindarex::api_text
