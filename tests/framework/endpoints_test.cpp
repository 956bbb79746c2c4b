/*
 * Feeds JSON texts to `parse_endpoint_overrides` and compares the parsed members or the exact
 * error text. The last two tests go through the real host instead: they write the JSON to a file
 * in a temporary home, start a headless process with QUINDAREX_ENDPOINTS naming that file, and
 * judge the outcome by its exit status. A refused file ends the host with 2, an accepted one lets
 * it answer a command and end with 0.
 */
#include "framework/endpoints.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

TEST(EndpointOverrides, ReadsEveryMember) {
    auto r = parse_endpoint_overrides(R"({"stream_url":"wss://127.0.0.1:9443/v1/ws","stream_ca_file":"/tmp/ca.pem",
        "stream_pins":["a","b"],"dexscreener":"http://127.0.0.1:1","jupiter":"https://jup.example",
        "coingecko":"http://localhost:2","geckoterminal":"http://[::1]:3/api/v2",
        "update_url":"https://127.0.0.1:4/desktop/update.json","update_ca_file":"/tmp/feed.pem","update_pubkey":"a2V5"})");
    // Stops the test on a refusal, since the lines below dereference the result and its optional
    // members.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r->stream_url, "wss://127.0.0.1:9443/v1/ws");
    EXPECT_EQ(*r->stream_ca_file, "/tmp/ca.pem");
    EXPECT_EQ(*r->stream_pins, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*r->dexscreener, "http://127.0.0.1:1");
    EXPECT_EQ(*r->jupiter, "https://jup.example");
    EXPECT_EQ(*r->coingecko, "http://localhost:2");
    EXPECT_EQ(*r->geckoterminal, "http://[::1]:3/api/v2");
    EXPECT_EQ(*r->update_url, "https://127.0.0.1:4/desktop/update.json");
    EXPECT_EQ(*r->update_ca_file, "/tmp/feed.pem");
    EXPECT_EQ(*r->update_pubkey, "a2V5");

    // An empty object is valid: members that are not named stay unset rather than becoming empty
    // strings.
    auto empty = parse_endpoint_overrides("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty->stream_url || empty->stream_pins || empty->jupiter || empty->update_url ||
                 empty->update_ca_file || empty->update_pubkey);
}

TEST(EndpointOverrides, RefusesWhatWouldSilentlyMisdirect) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"stream_url":"ws://10.0.0.1:80/v1/ws"})",
         "stream_url: \"ws://10.0.0.1:80/v1/ws\" must be a wss:// URL, or ws:// to localhost, 127.0.0.1 or [::1]"},
        {R"({"stream_url":"ws://localhost@evil.example/"})",
         "stream_url: \"ws://localhost@evil.example/\" must be a wss:// URL, or ws:// to localhost, 127.0.0.1 or "
         "[::1]"},
        {R"({"jupiter":"http://0x7f000001/"})",
         "jupiter: \"http://0x7f000001/\" must be a https:// URL, or http:// to localhost, 127.0.0.1 or [::1]"},
        {R"({"coingecko":"ftp://127.0.0.1/"})",
         "coingecko: \"ftp://127.0.0.1/\" must be a https:// URL, or http:// to localhost, 127.0.0.1 or [::1]"},
        {R"({"update_url":"http://10.0.0.1/update.json"})",
         "update_url: \"http://10.0.0.1/update.json\" must be a https:// URL, or http:// to localhost, 127.0.0.1 or "
         "[::1]"},
        {R"({"update_pubkey":["a"]})", "update_pubkey: invalid type: sequence, expected a string"},
        {R"({"stream_pins":"abc"})", "stream_pins: invalid type: string \"abc\", expected a sequence"},
        {R"({"stream_url":7})", "stream_url: invalid type: integer `7`, expected a string"},
        {R"({"stream_urls":"wss://x"})", "unknown member `stream_urls`"},
        {R"({"jupiter":"https://a","jupiter":"https://b"})", "duplicate field `jupiter`"},
        {"[]", "expected a JSON object"},
    };
    for (const auto& c : cases) {
        auto r = parse_endpoint_overrides(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    auto bad_json = parse_endpoint_overrides("{");
    ASSERT_FALSE(bad_json.ok());
    // Checks only that the error carries a position, not the JSON parser's own wording.
    EXPECT_NE(bad_json.error().find("at line 1 column"), std::string::npos) << bad_json.error();
}

TEST(EndpointOverrides, TheHostStopsWithAClearMessageOnABadFile) {
    test::TempHome home;
    auto file = home.path() / "endpoints.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host starts.
    std::ofstream(file) << R"({"stream_url":"ws://192.168.1.1/v1/ws"})";
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "QUINDAREX_ENDPOINTS=" + file.string()}};
    EXPECT_EQ(host.finish(), 2);
}

TEST(EndpointOverrides, TheHostRunsWithAGoodFile) {
    test::TempHome home;
    auto file = home.path() / "endpoints.json";
    std::ofstream(file) << R"({"dexscreener":"http://127.0.0.1:9"})";
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "QUINDAREX_ENDPOINTS=" + file.string()}};
    // An answered command shows that the host got past reading the file; status 0 alone would not.
    EXPECT_TRUE(host.call("get_config").contains("ok"));
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace quindarex
