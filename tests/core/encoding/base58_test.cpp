#include "core/encoding/base58.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/secret/secret_bytes.hpp"
#include "tests/support/freed_memory_probe.hpp"

namespace quindarex {
namespace {

TEST(Base58, EncodesAndDecodesBackWithLeadingZerosAsOnes) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{0}, "1"},
        {{0, 0, 1}, "112"},
        {{57}, "z"},
        {{58}, "21"},
        {{0xff, 0xff}, "LUv"},
        {std::vector<std::uint8_t>(32, 0), std::string(32, '1')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base58_encode(c.bytes), c.text);
        auto back = base58_decode(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(*back, c.bytes) << c.text;
    }
    EXPECT_FALSE(base58_decode("0OIl").has_value());
}

// A wallet's exported key is the base58 text of its secret: encoding it may leave neither part of the text nor the
// digits it is made of in freed memory.
TEST(Base58, EncodingASecretLeavesNoCopyOfItInFreedMemory) {
    if (!test::FreedMemoryProbe::available()) GTEST_SKIP() << "the sanitizer build has no freed-memory probe";
    std::vector<std::uint8_t> secret(64);
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(0x9d + 37 * i);
    std::string text = base58_encode(secret);
    ASSERT_GT(text.size(), 80u);
    // The digits the encoder works with, least significant first, as values of the alphabet.
    const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::string digits;
    for (auto it = text.rbegin(); it != text.rend(); ++it) digits.push_back(static_cast<char>(alphabet.find(*it)));

    const std::string markers[] = {text.substr(0, 12), digits.substr(0, 12)};
    for (const auto& marker : markers) {
        test::FreedMemoryProbe::arm(marker);
        std::string again = base58_encode(secret);
        const bool same = again == text;
        wipe(again.data(), again.size());
        again = std::string();
        EXPECT_EQ(test::FreedMemoryProbe::disarm(), 0);
        EXPECT_TRUE(same);
    }
    wipe(text.data(), text.size());
    wipe(digits.data(), digits.size());
}

}  // namespace
}  // namespace quindarex
