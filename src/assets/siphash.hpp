#pragma once

#include <cstdint>
#include <string_view>

namespace quindarex::assets {

// The two 64-bit output words of SipHash with a 128-bit output, in the order the algorithm produces them.
struct Hash128 {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
};

// SipHash with a 128-bit output and c compression / d finalisation rounds, keyed by two little-endian words.
Hash128 siphash128(unsigned c_rounds, unsigned d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view data);

// The variant the asset maps use: one compression round, three finalisation rounds.
inline Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view data) {
    return siphash128(1, 3, k0, k1, data);
}

}  // namespace quindarex::assets
