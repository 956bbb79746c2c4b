/*
 * Checks, repairs, cuts and trims UTF-8 text, holding no state between calls. Validation and
 * repair share one strict scanner, which answers the length of the sequence at an offset or, on a
 * fault, how many bytes to skip. Cutting and trimming take sequence lengths from the lead byte
 * alone and so rely on the caller to pass valid text.
 */
#include "core/encoding/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quindarex {

namespace {

// Length of the well-formed sequence at s[i], or 0 with `bad` set to the length of its maximal invalid prefix.
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b0 = byte(i);
    bad = 1;
    if (b0 < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF. These, like
    // a stray continuation byte, match no branch and count as one bad byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        // The second byte's range is narrowed for four lead bytes: E0 and F0 would otherwise allow
        // overlong forms, ED the surrogates, and F4 values above U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        if (i + k >= s.size()) {
            bad = k;
            return 0;
        }
        std::uint8_t b = byte(i + k);
        std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) {
            // The offending byte is left out of the bad prefix, as it may start a character
            // itself: in E2 41 one byte is bad and the "A" survives.
            bad = k;
            return 0;
        }
    }
    return need;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0, bad = 0;
    while (i < s.size()) {
        std::size_t n = sequence_at(s, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Well-formed stretches are copied in one piece each; ASCII is passed eight bytes a step.
    std::size_t i = 0, run = 0, bad = 0;
    while (i < s.size()) {
        if (s.size() - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, sizeof word);
            // A set high bit in any of the eight bytes means non-ASCII; the test holds for either
            // byte order.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        std::size_t n = sequence_at(s, i, bad);
        if (n == 0) {
            out.append(s.substr(run, i - run));
            out += "\xEF\xBF\xBD";
            i += bad;
            run = i;
        } else {
            i += n;
        }
    }
    out.append(s.substr(run));
    return out;
}

std::string first_chars(std::string_view s, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A sequence cut short at the end can carry i past the text, hence the min() below.
        i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        ++count;
    }
    return std::string(s.substr(0, std::min(i, s.size())));
}

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The scalar value of the well-formed sequence starting at s[i], and its length.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {b, 1};
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. E3
    // 80 80 gives 3, then 0xC0, then 0x3000.
    char32_t c = b & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {c, n};
}

}  // namespace

std::string_view trim_whitespace(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        auto [c, n] = decode_at(utf8, begin);
        if (!is_white_space(c)) break;
        begin += n;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        // Step back to the first byte of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
        auto [c, n] = decode_at(utf8, start);
        if (!is_white_space(c)) break;
        end = start;
    }
    // The view points into the caller's text; when all of it is white space, begin has reached the
    // end and the view is empty.
    return utf8.substr(begin, end - begin);
}

}  // namespace quindarex
