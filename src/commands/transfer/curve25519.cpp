/*
 * Decides whether 32 bytes hold the y coordinate of an Ed25519 curve point. The bytes become a
 * field element modulo p = 2^255 - 19 in five 51-bit limbs, and is_on_curve applies Euler's
 * criterion to it. add, sub and mul return carried limbs, which gives the next operation its
 * headroom. One value can have several limb patterns, so comparisons go through equals, which
 * reduces fully first.
 */
#include "commands/transfer/curve25519.hpp"

#include <array>

namespace quindarex::transfer {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
constexpr u64 kMask = (u64(1) << 51) - 1;

// A field element in five 51-bit limbs, not necessarily fully reduced.
struct Fe {
    std::array<u64, 5> v{};
};

// Overflow of the top limb is worth 2^255, which equals 19 modulo p, so it returns to limb 0 times
// 19. That can push limb 0 past 51 bits again, hence the second round.
Fe carry(Fe a) {
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            a.v[i + 1] += a.v[i] >> 51;
            a.v[i] &= kMask;
        }
        a.v[0] += 19 * (a.v[4] >> 51);
        a.v[4] &= kMask;
    }
    return a;
}

Fe from_u64(u64 x) {
    Fe r;
    r.v[0] = x & kMask;
    r.v[1] = x >> 51;
    return r;
}

Fe from_bytes(const std::uint8_t b[32]) {
    u64 w[4] = {};
    for (int i = 0; i < 4; ++i) {
        for (int j = 7; j >= 0; --j) w[i] = (w[i] << 8) | b[8 * i + j];
    }
    // Bit 255 of the encoding is the sign of x, not part of y.
    w[3] &= ~(u64(1) << 63);
    Fe r;
    // Limb i starts at bit 51*i and so straddles words: limb 1 takes the top 13 bits of w[0] and
    // the low 38 of w[1].
    r.v[0] = w[0] & kMask;
    r.v[1] = ((w[0] >> 51) | (w[1] << 13)) & kMask;
    r.v[2] = ((w[1] >> 38) | (w[2] << 26)) & kMask;
    r.v[3] = ((w[2] >> 25) | (w[3] << 39)) & kMask;
    r.v[4] = (w[3] >> 12) & kMask;
    return r;
}

Fe add(const Fe& a, const Fe& b) {
    Fe r;
    for (int i = 0; i < 5; ++i) r.v[i] = a.v[i] + b.v[i];
    return carry(r);
}

Fe sub(const Fe& a, const Fe& b) {
    // Adding 2p keeps every limb positive for carried inputs.
    constexpr u64 two_p[5] = {(u64(1) << 52) - 38, (u64(1) << 52) - 2, (u64(1) << 52) - 2, (u64(1) << 52) - 2,
                              (u64(1) << 52) - 2};
    Fe r;
    for (int i = 0; i < 5; ++i) r.v[i] = a.v[i] + two_p[i] - b.v[i];
    return carry(r);
}

Fe mul(const Fe& a, const Fe& b) {
    const u64 *x = a.v.data(), *y = b.v.data();
    // Products whose indices sum to 5 or more pass 2^255 and fold back with the factor 19:
    // x[1]*y[4] has weight 2^255 and lands in r0.
    u128 r0 = (u128)x[0] * y[0] + 19 * ((u128)x[1] * y[4] + (u128)x[2] * y[3] + (u128)x[3] * y[2] + (u128)x[4] * y[1]);
    u128 r1 = (u128)x[0] * y[1] + (u128)x[1] * y[0] + 19 * ((u128)x[2] * y[4] + (u128)x[3] * y[3] + (u128)x[4] * y[2]);
    u128 r2 = (u128)x[0] * y[2] + (u128)x[1] * y[1] + (u128)x[2] * y[0] + 19 * ((u128)x[3] * y[4] + (u128)x[4] * y[3]);
    u128 r3 = (u128)x[0] * y[3] + (u128)x[1] * y[2] + (u128)x[2] * y[1] + (u128)x[3] * y[0] + 19 * ((u128)x[4] * y[4]);
    u128 r4 = (u128)x[0] * y[4] + (u128)x[1] * y[3] + (u128)x[2] * y[2] + (u128)x[3] * y[1] + (u128)x[4] * y[0];
    r1 += (u64)(r0 >> 51);
    r2 += (u64)(r1 >> 51);
    r3 += (u64)(r2 >> 51);
    r4 += (u64)(r3 >> 51);
    Fe out;
    out.v[0] = (u64)r0 & kMask;
    out.v[1] = (u64)r1 & kMask;
    out.v[2] = (u64)r2 & kMask;
    out.v[3] = (u64)r3 & kMask;
    out.v[4] = (u64)r4 & kMask;
    out.v[0] += 19 * (u64)(r4 >> 51);
    return carry(out);
}

// a^e for an exponent given as 32 little-endian bytes.
Fe pow(const Fe& a, const std::uint8_t e[32]) {
    Fe result = from_u64(1);
    for (int bit = 255; bit >= 0; --bit) {
        // Square-and-multiply from the top bit: exponent 5, binary 101, runs through a, a^2, a^4
        // and a^5.
        result = mul(result, result);
        if ((e[bit / 8] >> (bit % 8)) & 1) result = mul(result, a);
    }
    return result;
}

// The unique representative in [0, p).
Fe reduce(Fe a) {
    a = carry(a);
    // q ends as 1 when the value is at least p, found by following the carry of value + 19 past
    // bit 255. Adding 19*q and dropping that bit then subtracts p: p itself becomes 2^255 and
    // leaves 0.
    u64 q = (a.v[0] + 19) >> 51;
    for (int i = 1; i < 5; ++i) q = (a.v[i] + q) >> 51;
    a.v[0] += 19 * q;
    for (int i = 0; i < 4; ++i) {
        a.v[i + 1] += a.v[i] >> 51;
        a.v[i] &= kMask;
    }
    a.v[4] &= kMask;
    return a;
}

bool equals(const Fe& a, const Fe& b) { return reduce(a).v == reduce(b).v; }

// Fits exponents whose middle bytes are all 0xFF. The lowest byte of p - 2 = 2^255 - 21 is 256 -
// 21 = 0xEB, and that of (p - 1) / 2 = 2^254 - 10 is 256 - 10 = 0xF6.
std::array<std::uint8_t, 32> exponent_bytes(std::uint8_t low, std::uint8_t high) {
    std::array<std::uint8_t, 32> e;
    e.fill(0xFF);
    e[0] = low;
    e[31] = high;
    return e;
}

// d = -121665 / 121666, computed once rather than written out as a constant.
const Fe& curve_d() {
    static const Fe d = [] {
        const auto p_minus_2 = exponent_bytes(0xEB, 0x7F);
        // By Fermat's little theorem a^(p-2) is the inverse of a, so this stands in for dividing
        // by 121666.
        Fe inv = pow(from_u64(121666), p_minus_2.data());
        return sub(Fe{}, mul(from_u64(121665), inv));
    }();
    return d;
}

}  // namespace

bool is_on_curve(const std::uint8_t bytes[32]) {
    static const auto half_p_minus_1 = exponent_bytes(0xF6, 0x3F);
    const Fe one = from_u64(1);
    Fe y = from_bytes(bytes);
    Fe yy = mul(y, y);
    Fe u = sub(yy, one);
    Fe v = add(mul(curve_d(), yy), one);
    // u/v is a square exactly when u*v is (v is never zero, since -1/d is not a square).
    Fe uv = mul(u, v);
    // The power is 1 for a nonzero square and -1 for a non-square. Zero is tested apart because it
    // gives 0, yet it counts as a square: y = 1 makes u zero and belongs to the point with x = 0.
    Fe chi = pow(uv, half_p_minus_1.data());
    return equals(uv, Fe{}) || equals(chi, one);
}

}  // namespace quindarex::transfer
