/*
 * Encodes and decodes base64 with libsodium, decoding into a secret buffer. The library only
 * reports that a text was refused, so a second pass over the text works out a message naming the
 * reason.
 */
#include "commands/wallet/base64.hpp"

#include <sodium.h>

#include <cstring>

namespace quindarex::wallet {

namespace {

bool in_alphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Names what made the strict decoder refuse the text.
std::string describe_failure(std::string_view text) {
    std::size_t fill_at = text.find('=');
    std::size_t body = fill_at == std::string_view::npos ? text.size() : fill_at;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Fill may follow the body, but nothing else may follow fill: in "QQ=A" the body is 2
        // long, so the A is reported as symbol 65, offset 3.
        if (c == '=' && i >= body) continue;
        if (!in_alphabet(c) || i > body) {
            return "Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) + ", offset " + std::to_string(i) +
                   ".";
        }
    }
    std::size_t fill = text.size() - body;
    bool fill_fits = (fill == 0 && body % 4 == 0) || (fill == 1 && body % 4 == 3) || (fill == 2 && body % 4 == 2);
    if (!fill_fits) return "Invalid padding";
    // Only leftover bits remain as a cause: "QR==" gives symbol 82, offset 1. The body is not
    // empty here, since an empty text decodes without error.
    std::size_t last = body - 1;
    return "Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[last])) + ", offset " +
           std::to_string(last) + ".";
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    // The library's length includes a closing NUL, 5 for 3 bytes, which the resize below cuts off.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

Result<SecretBytes> base64_decode(std::string_view text) {
    // Rounded up to be large enough even when the length is not a multiple of 4; trimmed to the
    // decoded length afterwards.
    SecretBytes out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    // No ignored characters and no end pointer: the whole text must be consumed.
    int rc = sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                               sodium_base64_VARIANT_ORIGINAL);
    if (rc != 0) return err(describe_failure(text));
    out.resize(len);
    return out;
}

}  // namespace quindarex::wallet
