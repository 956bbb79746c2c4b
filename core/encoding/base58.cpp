#include "core/encoding/base58.hpp"

#include <algorithm>

#include "core/secret/secret_bytes.hpp"

namespace quindarex {

namespace {
constexpr char kBase58Alphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

int digit_of(char c) {
    const char* p = std::find(kBase58Alphabet, kBase58Alphabet + 58, c);
    return p == kBase58Alphabet + 58 ? -1 : static_cast<int>(p - kBase58Alphabet);
}
}  // namespace

bool is_base58_text(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return digit_of(c) >= 0; });
}

std::string base58_encode(std::span<const std::uint8_t> bytes) {
    std::size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    std::vector<std::uint8_t> digits;  // base-58 digits, least significant first
    digits.reserve(bytes.size() * 138 / 100 + 1);
    for (std::size_t i = zeros; i < bytes.size(); ++i) {
        unsigned carry = bytes[i];
        for (auto& d : digits) {
            carry += static_cast<unsigned>(d) << 8;
            d = static_cast<std::uint8_t>(carry % 58);
            carry /= 58;
        }
        while (carry) {
            digits.push_back(static_cast<std::uint8_t>(carry % 58));
            carry /= 58;
        }
    }
    // The text is made at its full size, and the digits are wiped: the bytes may be a secret key, and neither a
    // grown string nor the digits may leave a copy of it in freed memory.
    std::string out;
    out.reserve(zeros + digits.size());
    out.append(zeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out.push_back(kBase58Alphabet[*it]);
    if (!digits.empty()) wipe(digits.data(), digits.size());
    return out;
}

std::optional<std::vector<std::uint8_t>> base58_decode(std::string_view text) {
    std::size_t ones = 0;
    while (ones < text.size() && text[ones] == '1') ++ones;
    std::vector<std::uint8_t> bytes;  // least significant first
    // Room for the whole value up front: growing would leave copies of a decoded secret in freed memory.
    bytes.reserve(text.size());
    for (std::size_t i = ones; i < text.size(); ++i) {
        int d = digit_of(text[i]);
        if (d < 0) {
            if (!bytes.empty()) wipe(bytes.data(), bytes.size());
            return std::nullopt;
        }
        unsigned carry = static_cast<unsigned>(d);
        for (auto& b : bytes) {
            carry += static_cast<unsigned>(b) * 58;
            b = static_cast<std::uint8_t>(carry & 0xFF);
            carry >>= 8;
        }
        while (carry) {
            bytes.push_back(static_cast<std::uint8_t>(carry & 0xFF));
            carry >>= 8;
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(ones + bytes.size());
    out.assign(ones, 0);
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
    if (!bytes.empty()) wipe(bytes.data(), bytes.size());
    return out;
}

}  // namespace quindarex
