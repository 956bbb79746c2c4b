#include "core/json/text_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quindarex::json {
namespace {

// The same pieces through the builder and through plain appends, from a size far too small to one that fits:
// a text longer than expected grows the string and loses nothing, and the widest integers fit at any point.
TEST(TextBuilder, GivesThePiecesInOrderWhateverSizeItStartsFrom) {
    const std::string long_piece(300, 'x');
    for (std::size_t expected : {0u, 1u, 7u, 19u, 20u, 21u, 64u, 1024u}) {
        TextBuilder b(expected);
        std::string want;
        for (int round = 0; round < 3; ++round) {
            b.text("{\"min\":").decimal(std::numeric_limits<std::int64_t>::min());
            want += "{\"min\":" + std::to_string(std::numeric_limits<std::int64_t>::min());
            b.ch(',').decimal(std::numeric_limits<std::uint64_t>::max());
            want += "," + std::to_string(std::numeric_limits<std::uint64_t>::max());
            b.decimal(0).decimal(std::int8_t{-7}).text(std::string_view(long_piece)).ch('}');
            want += "0-7" + long_piece + "}";
        }
        EXPECT_EQ(std::move(b).take(), want) << "expected " << expected;
    }
    EXPECT_EQ(TextBuilder(16).take(), "");
}

}  // namespace
}  // namespace quindarex::json
