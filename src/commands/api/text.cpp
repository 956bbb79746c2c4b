#include "commands/api/text.hpp"

namespace quindarex::api_text {

namespace {

// The sequence at i: its length and whether it is valid UTF-8. An invalid one covers its maximal
// well-formed prefix (at least one byte), which becomes one replacement character.
std::pair<std::size_t, bool> sequence_at(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return {1, true};
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {1, false};
    }
    std::size_t k = 1;
    while (k < len && i + k < s.size()) {
        unsigned char t = b(i + k);
        if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) break;
        ++k;
    }
    return {k, k == len};
}

}  // namespace

std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto [n, valid] = sequence_at(s, i);
        if (valid) {
            out.append(s.substr(i, n));
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += n;
    }
    return out;
}

std::string first_chars(std::string_view s, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        ++count;
    }
    return std::string(s.substr(0, std::min(i, s.size())));
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    static constexpr char hex[] = "0123456789ABCDEF";
    auto encode = [](std::string& out, std::string_view v) {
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
        if (!out.empty()) out += '&';
        encode(out, k);
        out += '=';
        encode(out, v);
    }
    return out;
}

}  // namespace quindarex::api_text
