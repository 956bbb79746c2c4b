/*
 * Holds the base64 encoder and its two decoders to fixed texts and to generated byte strings. One
 * table drives the plain and the secret decoder alike, so a row demands the same bytes or the same
 * error text from both. Accepted rows are also encoded again, which ties each byte string to a
 * single text.
 */
#include "core/encoding/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quindarex {
namespace {

// Copies the secret into an ordinary vector, so that gtest can compare it with the expected bytes
// and print both on a mismatch.
std::vector<std::uint8_t> bytes_of(const SecretBytes& b) { return {b.data(), b.data() + b.size()}; }

// Keystores and transactions share this decoder, so both plain and wiped decoding must give the same answers.
TEST(Base64, AcceptsExactlyOneTextPerByteStringAndNamesTheFirstFault) {
    // In QR== two symbols carry 12 bits for one 8-bit byte. R is 17, binary 010001, so its four
    // spare low bits are not zero; QQ== gives the same byte with them zero and is the one text
    // accepted.
    struct Case {
        std::string text;
        const char* error;  // nullptr: decodes to bytes, and the bytes encode back to the text
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"", nullptr, {}},
        {"QQ==", nullptr, {'A'}},
        {"QUI=", nullptr, {'A', 'B'}},
        {"QUJD", nullptr, {'A', 'B', 'C'}},
        {"+/8=", nullptr, {0xfb, 0xff}},
        {"+/+/", nullptr, {0xfb, 0xff, 0xbf}},
        {"AAECAwQF", nullptr, {0, 1, 2, 3, 4, 5}},
        {"QR==", "Invalid last symbol 82, offset 1.", {}},
        {"QUJ=", "Invalid last symbol 74, offset 2.", {}},
        {"Q", "Invalid input length", {}},
        {"QQ", "Invalid input length", {}},
        {"QUJDR", "Invalid input length", {}},
        {"QQ=", "Invalid padding", {}},
        {"QQ===", "Invalid padding", {}},
        {"Q===", "Invalid padding", {}},
        {"QUI==", "Invalid padding", {}},
        {"QUJD=", "Invalid padding", {}},
        {"=", "Invalid padding", {}},
        {"====", "Invalid padding", {}},
        {"QQ==QQ==", "Invalid symbol 81, offset 4.", {}},
        {"QU=I", "Invalid symbol 73, offset 3.", {}},
        {" QQ==", "Invalid symbol 32, offset 0.", {}},
        {"QQ==\n", "Invalid symbol 10, offset 4.", {}},
        {"QUJD\r\n", "Invalid symbol 13, offset 4.", {}},
        {"-_8=", "Invalid symbol 45, offset 0.", {}},
        {std::string("QU\0D", 4), "Invalid symbol 0, offset 2.", {}},
        // Bytes above 0x7F are no symbols, whatever their low bits.
        {"QU\x80"
         "D",
         "Invalid symbol 128, offset 2.",
         {}},
        {"QUJ\xaf", "Invalid symbol 175, offset 3.", {}},
        {"\xff\xff\xff\xff", "Invalid symbol 255, offset 0.", {}},
    };
    for (const auto& c : cases) {
        auto plain = base64_decode(c.text);
        auto wiped = base64_decode_secret(c.text);
        if (c.error) {
            ASSERT_FALSE(plain.ok()) << c.text;
            ASSERT_FALSE(wiped.ok()) << c.text;
            EXPECT_EQ(plain.error(), c.error) << c.text;
            EXPECT_EQ(wiped.error(), c.error) << c.text;
        } else {
            ASSERT_TRUE(plain.ok()) << c.text << ": " << plain.error();
            ASSERT_TRUE(wiped.ok()) << c.text << ": " << wiped.error();
            EXPECT_EQ(*plain, c.bytes) << c.text;
            EXPECT_EQ(bytes_of(*wiped), c.bytes) << c.text;
            EXPECT_EQ(base64_encode(c.bytes), c.text);
        }
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength) {
    // The cast wraps after 255, so the last six elements are 0 to 5. Lengths 256, 257 and 258 hold
    // every byte value and leave 1, 2 and 0 bytes after the last full group of three.
    std::vector<std::uint8_t> all(262);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    for (std::size_t n = 250; n <= all.size(); ++n) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        const std::string text = base64_encode(part);
        // A started group of three bytes costs four symbols: 250 bytes give 252 / 3 * 4 = 336.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(base64_decode(text).value(), part) << n;
    }
}

}  // namespace
}  // namespace quindarex
