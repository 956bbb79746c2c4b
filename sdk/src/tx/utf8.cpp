/*
 * Turns arbitrary bytes into valid UTF-8 and cuts text to at most 220 code points. The sequence
 * check judges one sequence at a time and says how far to advance; the lossy conversion copies
 * what is valid and puts U+FFFD for what is not. The summary converts first, so that it can count
 * characters by their lead bytes.
 */
#include <cstdint>

#include "sdk/src/tx/submit.hpp"

namespace quindarex_sdk::tx {

namespace {

// The length of the valid sequence starting at p (0 when the lead byte is invalid), and how many bytes
// form its longest valid prefix when it is broken.
struct SeqCheck {
    std::size_t valid_len;
    std::size_t consumed;
};

SeqCheck check_sequence(const unsigned char* p, std::size_t avail) {
    unsigned char b0 = p[0];
    if (b0 < 0x80) return {1, 1};
    std::size_t need;
    // Bounds for the second byte only. The narrowed ones refuse overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 1};
    }
    std::size_t i = 1;
    for (; i < need; ++i) {
        if (i >= avail) return {0, i};
        unsigned char b = p[i];
        unsigned char l = i == 1 ? lo : 0x80;
        unsigned char h = i == 1 ? hi : 0xBF;
        // The offending byte is not consumed, so it is tried next as a lead byte: E2 82 41 yields
        // one U+FFFD, then "A".
        if (b < l || b > h) return {0, i};
    }
    return {need, need};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        SeqCheck c = check_sequence(p + i, bytes.size() - i);
        if (c.valid_len) {
            out.append(bytes.substr(i, c.valid_len));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        // At least one byte is consumed on every path, so the loop ends.
        i += c.consumed;
    }
    return out;
}

std::string summarize_body(std::string_view text) {
    std::string valid = utf8_lossy(text);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if ((static_cast<unsigned char>(valid[i]) & 0xC0) != 0x80) {
            // This is the lead byte of character 221, so the cut never splits a sequence.
            if (chars == 220) return valid.substr(0, i);
            ++chars;
        }
    }
    return valid;
}

}  // namespace quindarex_sdk::tx
