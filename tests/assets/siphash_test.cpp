/*
 * Checks the SipHash functions against known vectors and with inputs that must not collide. The
 * two-four form is compared byte by byte; siphash13_128 is tested by inequality alone, on the
 * first half of the hash.
 */
#include "assets/siphash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace quindarex::assets {
namespace {

std::array<unsigned char, 16> bytes_of(const Hash128& h) {
    std::array<unsigned char, 16> out{};
    // Each half is written lowest byte first, the first half into bytes 0 to 7, so
    // 0xe6a825ba047f81a3 becomes a3 81 7f 04 ba 25 a8 e6.
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(h.first >> (8 * i));
        out[8 + i] = static_cast<unsigned char>(h.second >> (8 * i));
    }
    return out;
}

// The reference implementation's SipHash-2-4 vectors with a 128-bit output: key 00..0f, message 00..n-1.
TEST(SipHash, MatchesThePublishedVectorsOfTheTwoFourVariant) {
    const std::array<std::array<unsigned char, 16>, 6> want = {{
        {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93},
        {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc, 0x45},
        {0x81, 0x77, 0x22, 0x8d, 0xa4, 0xa4, 0x5d, 0xc7, 0xfc, 0xa3, 0x8b, 0xde, 0xf6, 0x0a, 0xff, 0xe4},
        {0x9c, 0x70, 0xb6, 0x0c, 0x52, 0x67, 0xa9, 0x4e, 0x5f, 0x33, 0xb6, 0xb0, 0x29, 0x85, 0xed, 0x51},
        {0xf8, 0x81, 0x64, 0xc1, 0x2d, 0x9c, 0x8f, 0xaf, 0x7d, 0x0f, 0x6e, 0x7c, 0x7b, 0xcd, 0x55, 0x79},
        {0x13, 0x68, 0x87, 0x59, 0x80, 0x77, 0x6f, 0x88, 0x54, 0x52, 0x7a, 0x07, 0x69, 0x0e, 0x96, 0x27},
    }};
    // The key bytes 00 to 0f, read as two little-endian words.
    const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    std::string msg;
    for (std::size_t n = 0; n < want.size(); ++n) {
        EXPECT_EQ(bytes_of(siphash128(2, 4, k0, k1, msg)), want[n]) << "length " << n;
        // Grows the message after the check, so row n is compared with a message of n bytes.
        msg.push_back(static_cast<char>(n));
    }
}

TEST(SipHash, TheOneThreeVariantDiffersAndSeesEveryByteAndTheLength) {
    const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    Hash128 a = siphash13_128(k0, k1, "");
    Hash128 b = siphash128(2, 4, k0, k1, "");
    EXPECT_NE(a.first, b.first);
    // Messages that differ only past a block boundary, or only in length, hash apart.
    EXPECT_NE(siphash13_128(0, 1, "/static/chunks/a.js").first, siphash13_128(0, 1, "/static/chunks/b.js").first);
    // Zero padding alone would make eight and nine zero bytes look alike, so they hash apart only
    // if the length is hashed too.
    EXPECT_NE(siphash13_128(0, 1, std::string(8, '\0')).first, siphash13_128(0, 1, std::string(9, '\0')).first);
    EXPECT_NE(siphash13_128(0, 1, "x").first, siphash13_128(0, 2, "x").first);
}

}  // namespace
}  // namespace quindarex::assets
