#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quindarex::assets {

struct DisplacementPair {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

// What one key contributes to a lookup: the bucket selector and the two displacement factors.
struct KeyHashes {
    std::uint32_t g = 0;
    std::uint32_t f1 = 0;
    std::uint32_t f2 = 0;
};

// SipHash-1-3 over the key's bytes, keyed (0, hash_key), split into g, f1 and f2.
KeyHashes hash_key(std::uint64_t hash_key, std::string_view key);

// The slot a key lands in; pairs and the entry count must not be empty.
std::size_t entry_slot(const KeyHashes& h, std::span<const DisplacementPair> pairs, std::size_t entries);

// A map layout under which every key is found at its own entry: slot i holds keys[order[i]].
struct PerfectHashLayout {
    std::uint64_t hash_key = 0;
    std::vector<DisplacementPair> pairs;
    std::vector<std::size_t> order;
};

// Searches hash keys drawn from `seed` until the displacements place every key; the keys must be distinct.
Result<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys, std::uint64_t seed = 0x51ab0d);

}  // namespace quindarex::assets
