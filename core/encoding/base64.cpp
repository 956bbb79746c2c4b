#include "core/encoding/base64.hpp"

namespace quindarex {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
    std::int8_t v[256];
    constexpr DecodeTable() : v() {
        for (int i = 0; i < 256; ++i) v[i] = -1;
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
    }
};
constexpr DecodeTable kDecode;

Error symbol_error(const char* what, std::string_view text, std::size_t i) {
    return err(std::string(what) + std::to_string(static_cast<unsigned char>(text[i])) + ", offset " +
               std::to_string(i) + ".");
}

// Checks the whole text and answers the number of decoded bytes, or the first fault in reading order.
Result<std::size_t> check(std::string_view text) {
    std::size_t body = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            body = i;
            break;
        }
        if (kDecode.v[static_cast<unsigned char>(text[i])] < 0) return symbol_error("Invalid symbol ", text, i);
    }
    for (std::size_t i = body; i < text.size(); ++i) {
        if (text[i] != '=') return symbol_error("Invalid symbol ", text, i);
    }
    const std::size_t fill = text.size() - body;
    if (fill == 0 && body % 4 != 0) return err("Invalid input length");
    const bool fill_fits = (fill == 0) || (fill == 1 && body % 4 == 3) || (fill == 2 && body % 4 == 2);
    if (!fill_fits) return err("Invalid padding");
    // The bits that the fill leaves over must be zero, or two texts would decode to the same bytes.
    if (fill != 0) {
        const int last = kDecode.v[static_cast<unsigned char>(text[body - 1])];
        if ((fill == 2 && (last & 0x0F)) || (fill == 1 && (last & 0x03))) {
            return symbol_error("Invalid last symbol ", text, body - 1);
        }
    }
    return body / 4 * 3 + (fill == 0 ? 0 : 3 - fill);
}

// Decodes a text that check() accepted; out holds exactly the decoded size.
void decode_checked(std::string_view text, std::uint8_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const std::size_t fill = n == 0 ? 0 : (p[n - 1] == '=' ? (p[n - 2] == '=' ? 2 : 1) : 0);
    const std::size_t full = fill ? n - 4 : n;
    for (std::size_t i = 0; i < full; i += 4) {
        const std::uint32_t w = (std::uint32_t(kDecode.v[p[i]]) << 18) | (std::uint32_t(kDecode.v[p[i + 1]]) << 12) |
                                (std::uint32_t(kDecode.v[p[i + 2]]) << 6) | std::uint32_t(kDecode.v[p[i + 3]]);
        *out++ = static_cast<std::uint8_t>(w >> 16);
        *out++ = static_cast<std::uint8_t>(w >> 8);
        *out++ = static_cast<std::uint8_t>(w);
    }
    if (fill) {
        const unsigned char* q = p + full;
        const int a = kDecode.v[q[0]], b = kDecode.v[q[1]];
        *out++ = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        if (fill == 1) *out = static_cast<std::uint8_t>(((b & 0x0F) << 4) | (kDecode.v[q[2]] >> 2));
    }
}

// The 24 bits each symbol adds to its group at each of the four places, and kFault (which no sum of valid
// entries holds) for a byte outside the alphabet: one lookup and one OR a symbol.
constexpr std::uint32_t kFault = 0x80000000u;
struct PlacedTable {
    std::uint32_t v[4][256];
    constexpr PlacedTable() : v() {
        for (int place = 0; place < 4; ++place) {
            for (int c = 0; c < 256; ++c) {
                const int d = kDecode.v[c];
                v[place][c] = d < 0 ? kFault : static_cast<std::uint32_t>(d) << (18 - 6 * place);
            }
        }
    }
};
constexpr PlacedTable kPlaced;

// Decodes and checks in one pass when the text is sound: every group but the last holds alphabet bytes only
// (a fault or a fill byte there shows as a negative table entry), and the last group passes check() alone.
// Answers false for any other text, which then takes check() whole for its failure text.
bool decode_sound(std::string_view text, std::vector<std::uint8_t>& out) {
    const std::size_t n = text.size();
    if (n == 0 || n % 4 != 0) return false;
    const std::string_view last = text.substr(n - 4);
    auto tail = check(last);
    if (!tail) return false;
    out.resize((n - 4) / 4 * 3 + *tail);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* o = out.data();
    std::uint32_t faults = 0;
    for (std::size_t i = 0; i + 4 < n; i += 4) {
        const std::uint32_t w =
            kPlaced.v[0][p[i]] | kPlaced.v[1][p[i + 1]] | kPlaced.v[2][p[i + 2]] | kPlaced.v[3][p[i + 3]];
        faults |= w;
        *o++ = static_cast<std::uint8_t>(w >> 16);
        *o++ = static_cast<std::uint8_t>(w >> 8);
        *o++ = static_cast<std::uint8_t>(w);
    }
    if (faults & kFault) return false;
    decode_checked(last, o);
    return true;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t w = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *o++ = kBase64Alphabet[w >> 18];
        *o++ = kBase64Alphabet[(w >> 12) & 63];
        *o++ = kBase64Alphabet[(w >> 6) & 63];
        *o++ = kBase64Alphabet[w & 63];
    }
    if (const std::size_t rest = bytes.size() - i) {
        std::uint32_t w = std::uint32_t(bytes[i]) << 16;
        if (rest == 2) w |= std::uint32_t(bytes[i + 1]) << 8;
        *o++ = kBase64Alphabet[w >> 18];
        *o++ = kBase64Alphabet[(w >> 12) & 63];
        if (rest == 2) *o = kBase64Alphabet[(w >> 6) & 63];
    }
    return out;
}

void base64_encode_groups(std::span<const std::uint8_t> bytes, char* out) {
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t w = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *out++ = kBase64Alphabet[w >> 18];
        *out++ = kBase64Alphabet[(w >> 12) & 63];
        *out++ = kBase64Alphabet[(w >> 6) & 63];
        *out++ = kBase64Alphabet[w & 63];
    }
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> decoded;
    if (decode_sound(text, decoded)) return decoded;
    auto size = check(text);
    if (!size) return std::move(size).take_error();
    std::vector<std::uint8_t> out(*size);
    decode_checked(text, out.data());
    return out;
}

Result<SecretBytes> base64_decode_secret(std::string_view text) {
    auto size = check(text);
    if (!size) return std::move(size).take_error();
    SecretBytes out(*size);
    decode_checked(text, out.data());
    return out;
}

}  // namespace quindarex
