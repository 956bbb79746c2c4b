/*
 * Checks that scrub replaces the values of secret keywords and long base58 runs while copying the
 * rest unchanged. One test reads its cases from a JSON table next to this source, the other holds
 * them inline and builds long runs with b58. Both compare the whole output, so a change to the
 * surrounding text fails as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "error_log/error_log.hpp"

namespace quindarex {
namespace {

using error_log::scrub;

std::string b58(std::size_t n) {
    static const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[(i * 7) % alphabet.size()];
    return s;
}

// The table the page's scrubber is held to as well, so that both redact the same text the same way.
TEST(Scrub, FollowsTheTableSharedWithThePage) {
    // The table is found through the path the compiler saw, so the source tree must still be there
    // when the test runs.
    const auto path = std::filesystem::path(__FILE__).parent_path() / "scrub_cases.json";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    const auto cases = nlohmann::json::parse(text.str());
    // Without a lower bound, an emptied table would pass with nothing compared.
    ASSERT_GE(cases.size(), 20u);
    for (const auto& c : cases) {
        EXPECT_EQ(scrub(c.at("in").get<std::string>()), c.at("out").get<std::string>()) << c.at("name");
    }
}

TEST(Scrub, RedactsKeywordValuesAndLongBase58Runs) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // The length cases pin both edges: 64 and 90 characters are redacted, 63 and 91 are copied. In
    // the cut cases the whole text would be in range, 40 + 1 + 40 = 81, but the foreign character
    // splits it into runs of 40, which are too short.
    const std::vector<Case> cases = {
        {"json member", R"({"user":"bob","password":"hunter2","n":1})",
         R"({"user":"bob","password":"[REDACTED]","n":1})"},
        {"json member with blank", R"({"secret": "abc", "x": 1})", R"({"secret": "[REDACTED]", "x": 1})"},
        {"capitals and equals", "PASSWORD=abc def", "PASSWORD=[REDACTED] def"},
        {"colon and blank keeps the blank", "api_key: abc123 rest", "api_key: [REDACTED] rest"},
        {"single colon", "Bearer:tok,next", "Bearer:[REDACTED],next"},
        {"query string runs to the blank", "GET /v1?apikey=K1&mint=M2&x=3 failed", "GET /v1?apikey=[REDACTED] failed"},
        {"two occurrences", "secret=a secret=b", "secret=[REDACTED] secret=[REDACTED]"},
        {"occurrence without separator is passed over", "no secret here, secret=x",
         "no secret here, secret=[REDACTED]"},
        {"value ends at the brace", "{mnemonic:abc}", "{mnemonic:[REDACTED]}"},
        {"tab and carriage return do not end a value", "seed_phrase=a\tb\rc d", "seed_phrase=[REDACTED] d"},
        {"occurrence starting inside one without separator", "Seed_phraSeed_phrase=a b",
         "Seed_phraSeed_phrase=[REDACTED] b"},
        {"keyword at the end", "my password", "my password"},
        {"separator at the end", "password=", "password="},
        {"empty value", "password= next", "password= next"},
        {"x-api-key header", "x-api-key: k-1\n", "x-api-key: [REDACTED]\n"},
        {"88 characters", "sig " + b58(88) + " end", "sig [REDACTED_KEY] end"},
        {"64 and 90 characters", b58(64) + "," + b58(90), "[REDACTED_KEY],[REDACTED_KEY]"},
        {"44, 63 and 91 characters stay", b58(44) + " " + b58(63) + " " + b58(91),
         b58(44) + " " + b58(63) + " " + b58(91)},
        {"cut by 0", b58(40) + "0" + b58(40), b58(40) + "0" + b58(40)},
        {"cut by O, I and l", b58(40) + "O" + b58(40) + "I" + b58(40) + "l",
         b58(40) + "O" + b58(40) + "I" + b58(40) + "l"},
        {"multibyte text is copied", "caf\xC3\xA9 " + b58(70), "caf\xC3\xA9 [REDACTED_KEY]"},
    };
    for (const auto& c : cases) EXPECT_EQ(scrub(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace quindarex
