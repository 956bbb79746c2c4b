/*
 * Decodes and encodes padded base64 through one 64-character alphabet, from which the reverse
 * lookup table is filled at compile time. Decoding works on groups of four characters and only
 * notices that a group is bad; the whole text is then scanned again from its start to word the
 * error, so valid input never pays for locating faults. Encoding has no failure path.
 */
#include "sdk/src/tx/base64.hpp"

#include <cstdint>

namespace quindarex_sdk::tx {

namespace {

bool in_alphabet(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// libsodium only says that decoding failed; this names the fault for the error text.
quindarex::Error describe_failure(std::string_view text) {
    // Index of the first '=', or the text's size when there is none; the later checks measure data
    // and padding from it.
    std::size_t data_end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '=') {
            data_end = i;
            break;
        }
        if (!in_alphabet(c)) {
            return quindarex::err("Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(i) + ".");
        }
    }
    // Once padding has begun only '=' may follow: "QQ=A" reports symbol 65 at offset 3.
    for (std::size_t i = data_end; i < text.size(); ++i) {
        if (text[i] != '=') {
            auto c = static_cast<unsigned char>(text[i]);
            return quindarex::err("Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(i) + ".");
        }
    }
    if (text.size() % 4 != 0) {
        return data_end == text.size() ? quindarex::err("Invalid input length") : quindarex::err("Invalid padding");
    }
    std::size_t pad = text.size() - data_end;
    if (pad > 2 || data_end % 4 == 1) return quindarex::err("Invalid padding");
    if (data_end == 0) return quindarex::err("Invalid padding");
    // With symbols, length and padding all in order, the remaining cause is nonzero leftover bits
    // in the last data symbol: "QR==" gives symbol 82, offset 1.
    auto c = static_cast<unsigned char>(text[data_end - 1]);
    return quindarex::err("Invalid last symbol " + std::to_string(c) + ", offset " + std::to_string(data_end - 1) +
                          ".");
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
    std::int8_t v[256];
    constexpr DecodeTable() : v() {
        for (int i = 0; i < 256; ++i) v[i] = -1;
        // Every byte outside the alphabet keeps -1, '=' included, so misplaced padding fails the
        // lookup like any other bad symbol.
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
};
constexpr DecodeTable kDecode;

}  // namespace

// Table-driven rather than libsodium's constant-time coder: transactions are not secret, and the exit
// road pays for one decode and one encode per signature.
quindarex::Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    const std::size_t n = text.size();
    if (n == 0) return std::vector<std::uint8_t>{};
    if (n % 4 != 0) return describe_failure(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Reading p[n - 2] is in bounds because n is at least 4 here.
    std::size_t pad = p[n - 1] == '=' ? (p[n - 2] == '=' ? 2 : 1) : 0;
    std::vector<std::uint8_t> out(n / 4 * 3 - pad);
    std::uint8_t* o = out.data();
    // A padded last group is held back, since the loop writes three bytes for each group and would
    // overrun the shortened output.
    const std::size_t full = pad ? n - 4 : n;
    for (std::size_t i = 0; i < full; i += 4) {
        int a = kDecode.v[p[i]], b = kDecode.v[p[i + 1]], c = kDecode.v[p[i + 2]], d = kDecode.v[p[i + 3]];
        // Valid values are 0 to 63, so the OR is negative exactly when one of the four is -1; one
        // test covers the group.
        if ((a | b | c | d) < 0) return describe_failure(text);
        std::uint32_t w =
            (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
        *o++ = static_cast<std::uint8_t>(w >> 16);
        *o++ = static_cast<std::uint8_t>(w >> 8);
        *o++ = static_cast<std::uint8_t>(w);
    }
    if (pad) {
        const unsigned char* q = p + n - 4;
        int a = kDecode.v[q[0]], b = kDecode.v[q[1]];
        int c = pad == 1 ? kDecode.v[q[2]] : 0;
        if ((a | b | c) < 0) return describe_failure(text);
        // The bits that the padding leaves over must be zero, or two texts would decode the same.
        if (pad == 2 && (b & 0x0F)) return describe_failure(text);
        // Two output bytes take 16 of the 18 bits, which leaves the low two bits of c over.
        if (pad == 1 && (c & 0x03)) return describe_failure(text);
        *o++ = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        // "QUI=" looks up 16, 20 and 8: the first byte is 64 | 1 = 65, the second 64 | 2 = 66.
        if (pad == 1) *o++ = static_cast<std::uint8_t>(((b & 0x0F) << 4) | (c >> 2));
    }
    return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    // Rounds up to whole groups, so 4 bytes take 8 characters. Prefilling with '=' lets the tail
    // write its data symbols only and leave the padding standing.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t w = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *o++ = kAlphabet[w >> 18];
        *o++ = kAlphabet[(w >> 12) & 63];
        *o++ = kAlphabet[(w >> 6) & 63];
        *o++ = kAlphabet[w & 63];
    }
    // One leftover byte gives two symbols and two leave three; the unused low bits of w stay zero,
    // as the decoder demands. Byte 65 becomes "QQ==".
    if (std::size_t rest = bytes.size() - i) {
        std::uint32_t w = std::uint32_t(bytes[i]) << 16;
        if (rest == 2) w |= std::uint32_t(bytes[i + 1]) << 8;
        *o++ = kAlphabet[w >> 18];
        *o++ = kAlphabet[(w >> 12) & 63];
        if (rest == 2) *o++ = kAlphabet[(w >> 6) & 63];
    }
    return out;
}

}  // namespace quindarex_sdk::tx
