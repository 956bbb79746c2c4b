#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quindarex::json {

// Whether one of the eight bytes of a word (read in any byte order) is not plain string content: a control
// character, a quote or a backslash, and with `high` also a byte of a multi-byte character. A byte behind a
// hit may show as one too; that only sends the word to a byte-wise look.
inline bool word_has_special(std::uint64_t x, bool high) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto has_zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t below_space = (x - ones * 0x20) & ~x & highs;
    const std::uint64_t found = below_space | has_zero_byte(x ^ (ones * '"')) | has_zero_byte(x ^ (ones * '\\'));
    return (found | (high ? (x & highs) : 0)) != 0;
}

// The first byte in [p, end) that is not plain string content (as word_has_special() judges), or `end`. Long
// texts (a transaction's base64) go sixteen bytes a step where the machine has the instructions for it.
inline const char* plain_run(const char* p, const char* end, bool high) {
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, below), x);
        const __m128i hit = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)));
        const int mask = _mm_movemask_epi8(hit) | (high ? _mm_movemask_epi8(x) : 0);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word_has_special(word, high)) break;
        p += 8;
    }
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == '"' || b == '\\' || (high && b >= 0x80)) break;
        ++p;
    }
    return p;
}

}  // namespace quindarex::json
