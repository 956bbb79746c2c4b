/*
 * Checks the perfect hash layout and the map that reads it. The builder gives a hash key, pairs
 * and an order; entries laid out in that order form a map together with the key and pairs, which
 * is then asked for known and unknown keys.
 */
#include "assets/perfect_hash.hpp"

#include <gtest/gtest.h>

#include "assets/embedded_asset_store.hpp"

namespace quindarex::assets {
namespace {

struct Key {
    std::string_view key;
};

// Builds a map over `keys` and checks that every key lands on its own entry and that strangers find nothing.
void check_places_every_key(const std::vector<std::string>& keys) {
    auto layout = build_perfect_hash(keys);
    ASSERT_TRUE(layout.ok()) << layout.error();
    ASSERT_EQ(layout->order.size(), keys.size());
    // One pair per started group of five keys: 5 keys give 9 / 5 = 1, and 6 keys give 10 / 5 = 2.
    EXPECT_EQ(layout->pairs.size(), (keys.size() + 4) / 5);
    std::vector<Key> entries;
    // The order lists, slot by slot, which input key belongs there.
    for (std::size_t i : layout->order) entries.push_back(Key{keys[i]});
    PerfectMap<Key> map{layout->hash_key, layout->pairs, entries};
    for (const auto& k : keys) {
        const Key* found = map.find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(found->key, k);
    }
    // An unknown key may hash to a used slot, so the map has to compare the key itself.
    for (const char* stranger : {"/missing", "", "/INDEX.HTML", "/index.htm"}) {
        EXPECT_EQ(map.find(stranger), nullptr) << stranger;
    }
}

TEST(PerfectHash, PlacesEveryKeyOfGeneratedSetsOfEverySize) {
    for (std::size_t n : {1u, 2u, 3u, 5u, 6u, 49u, 257u}) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < n; ++i) keys.push_back("/static/chunks/" + std::to_string(i * 7919) + ".js");
        SCOPED_TRACE(n);
        check_places_every_key(keys);
    }
}

TEST(PerfectHash, TheSameKeysGiveTheSameLayoutAndDuplicatesAreRefused) {
    std::vector<std::string> keys = {"/index.html", "/404.html", "/_not-found.html"};
    auto a = build_perfect_hash(keys);
    auto b = build_perfect_hash(keys);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->hash_key, b->hash_key);
    EXPECT_EQ(a->order, b->order);
    // Equal keys hash alike and could not get separate slots.
    EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"}).ok());
}

TEST(PerfectHash, AnEmptyMapFindsNothing) {
    PerfectMap<Key> map;
    EXPECT_EQ(map.find("/index.html"), nullptr);
    auto layout = build_perfect_hash({});
    ASSERT_TRUE(layout.ok());
    EXPECT_TRUE(layout->pairs.empty());
}

}  // namespace
}  // namespace quindarex::assets
