#include "assets/siphash.hpp"

namespace quindarex::assets {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }

    void compress(std::uint64_t m, unsigned rounds) {
        v3 ^= m;
        for (unsigned i = 0; i < rounds; ++i) round();
        v0 ^= m;
    }

    std::uint64_t finish(unsigned rounds) {
        for (unsigned i = 0; i < rounds; ++i) round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

std::uint64_t load_le(const unsigned char* p, std::size_t n) {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < n; ++i) m |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return m;
}

}  // namespace

Hash128 siphash128(unsigned c_rounds, unsigned d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view data) {
    State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
            k1 ^ 0x7465646279746573ULL};
    // The 128-bit variant marks itself in the initial state.
    s.v1 ^= 0xee;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(p + i, 8), c_rounds);
    std::uint64_t last = load_le(p + whole, data.size() - whole) | (static_cast<std::uint64_t>(data.size()) << 56);
    s.compress(last, c_rounds);
    Hash128 out;
    s.v2 ^= 0xee;
    out.first = s.finish(d_rounds);
    s.v1 ^= 0xdd;
    out.second = s.finish(d_rounds);
    return out;
}

}  // namespace quindarex::assets
