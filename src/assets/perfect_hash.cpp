/*
 * Maps n known strings onto exactly n slots, without collisions or gaps. build_perfect_hash draws
 * a candidate hash key, hashes every string under it with hash_key and passes the hashes to
 * try_place, which looks for one displacement pair per bucket. When a bucket cannot be placed, the
 * next candidate is drawn. Trial slots come from entry_slot, so changing that formula or the split
 * in hash_key invalidates tables built earlier.
 */
#include "assets/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <set>

#include "assets/siphash.hpp"

namespace quindarex::assets {

namespace {

// Five keys per displacement pair on average, as small maps like these want.
constexpr std::size_t kKeysPerPair = 5;
constexpr int kMaxHashKeys = 1000;

// splitmix64: a fixed sequence of candidate hash keys, so the build gives the same tables every time.
std::uint64_t next_candidate(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Handles the largest buckets first, while many slots are still free, and gives up at the first
// bucket that no pair with d1 and d2 below n fits. On failure pairs is left partly filled, which
// the next call resets, and order is untouched.
bool try_place(const std::vector<KeyHashes>& hashes, std::size_t pair_count, std::vector<DisplacementPair>& pairs,
               std::vector<std::size_t>& order) {
    const std::size_t n = hashes.size();
    std::vector<std::vector<std::size_t>> buckets(pair_count);
    for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % pair_count].push_back(i);
    std::vector<std::size_t> by_size(pair_count);
    std::iota(by_size.begin(), by_size.end(), 0);
    std::stable_sort(by_size.begin(), by_size.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    pairs.assign(pair_count, DisplacementPair{});
    // The value n, one past the last key index, marks a free slot.
    std::vector<std::size_t> slot_owner(n, n);
    // Holds the number of the last trial that claimed each slot. It catches two keys of one bucket
    // meeting in a slot, and a failed trial needs no clean-up because gen moves on.
    std::vector<std::size_t> generation(n, 0);
    std::size_t gen = 0;
    std::vector<std::size_t> taken;
    for (std::size_t b : by_size) {
        const auto& bucket = buckets[b];
        if (bucket.empty()) continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                ++gen;
                taken.clear();
                DisplacementPair p{d1, d2};
                bool fits = true;
                for (std::size_t k : bucket) {
                    // With a span of one pair, g % 1 is 0, so each key of the bucket is tested
                    // against the trial pair.
                    std::size_t slot = entry_slot(hashes[k], std::span(&p, 1), n);
                    if (slot_owner[slot] != n || generation[slot] == gen) {
                        fits = false;
                        break;
                    }
                    generation[slot] = gen;
                    taken.push_back(slot);
                }
                if (!fits) continue;
                pairs[b] = p;
                for (std::size_t i = 0; i < bucket.size(); ++i) slot_owner[taken[i]] = bucket[i];
                placed = true;
            }
        }
        if (!placed) return false;
    }
    order = std::move(slot_owner);
    return true;
}

}  // namespace

KeyHashes hash_key(std::uint64_t key, std::string_view text) {
    Hash128 h = siphash13_128(0, key, text);
    return KeyHashes{static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
                     static_cast<std::uint32_t>(h.second)};
}

// The sum wraps at 32 bits before the final modulo. With 3 pairs and 11 entries, g = 7 selects
// pair 1; if that is {2, 1} and f1 = 4, f2 = 5, the index is 1 + 8 + 5 = 14 and the slot is 3.
std::size_t entry_slot(const KeyHashes& h, std::span<const DisplacementPair> pairs, std::size_t entries) {
    const DisplacementPair& p = pairs[h.g % pairs.size()];
    std::uint32_t index = p.d2 + h.f1 * p.d1 + h.f2;
    return index % entries;
}

Result<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys, std::uint64_t seed) {
    PerfectHashLayout layout;
    if (keys.empty()) return layout;
    // Equal keys hash alike under every candidate, so they would collide in all attempts.
    if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
        return err("the map's keys are not distinct");
    }
    // Rounds up, so 11 keys get 3 pairs and a single key still gets one.
    const std::size_t pair_count = (keys.size() + kKeysPerPair - 1) / kKeysPerPair;
    std::uint64_t state = seed;
    std::vector<KeyHashes> hashes(keys.size());
    for (int attempt = 0; attempt < kMaxHashKeys; ++attempt) {
        layout.hash_key = next_candidate(state);
        for (std::size_t i = 0; i < keys.size(); ++i) hashes[i] = hash_key(layout.hash_key, keys[i]);
        if (try_place(hashes, pair_count, layout.pairs, layout.order)) return layout;
    }
    return err("no hash key places every key of the map");
}

}  // namespace quindarex::assets
