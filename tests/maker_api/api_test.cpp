/*
 * Checks the HTTP API client against a scripted local server: what it sends, how it words failures
 * and what it writes to the error log. The fixture points QUINDAREX_API_BASE at that server.
 * Because api_base reads the variable on every call, a test can send a single request elsewhere by
 * placing another ApiBaseEnv in an inner scope. Responses are pushed before the call that consumes
 * them, and get blocks until the coroutine has finished, so requests and log entries can be
 * inspected straight after it.
 */
#include "maker_api/api.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/encoding/utf8.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/store.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_home.hpp"
#include "tls/http_status.hpp"

namespace quindarex {
namespace {

using test::HttpServer;
using test::ScriptedResponse;

// Sets QUINDAREX_API_BASE for one test and restores it afterwards.
struct ApiBaseEnv : test::ScopedEnv {
    explicit ApiBaseEnv(const std::string& value) : ScopedEnv("QUINDAREX_API_BASE", value) {}
};

class ApiGet : public ::testing::Test {
protected:
    // Runs api_get to its end on the runtime. The inner coroutine takes its arguments by value,
    // which keeps them in its frame while api_get is suspended. The leading star takes the result
    // out of the optional that the task yields.
    Result<nlohmann::json> get(std::string key, std::string path,
                               std::vector<std::pair<std::string, std::string>> query = {}) {
        auto task =
            [](std::string key, std::string path,
               std::vector<std::pair<std::string, std::string>> q) -> Task<std::optional<Result<nlohmann::json>>> {
            // Compared in the second library's form, which compares by content.
            auto r = co_await api_get(key, path, q);
            if (!r.ok()) co_return Result<nlohmann::json>(std::move(r).take_error());
            co_return Result<nlohmann::json>(json::to_nlohmann(*r));
        };
        return *run_blocking(rt_.executor(), task(std::move(key), std::move(path), std::move(query)));
    }

    // The store is reached through a function and does not belong to the fixture, so entries from
    // earlier tests may be present. Tests compare with the size they saw before.
    std::vector<error_log::ErrorEntry> log() { return run_blocking(rt_.executor(), error_log::log_store().snapshot()); }

    // The order matters: env_ needs the address of srv_, so it is built after it, and it is
    // destroyed first, before the server goes away.
    test::TempHome home_;
    Runtime rt_{2};
    HttpServer srv_;
    ApiBaseEnv env_{srv_.url()};
};

TEST(ApiBase, ReadsTheEnvironmentOnEveryCall) {
    unsetenv("QUINDAREX_API_BASE");
    EXPECT_EQ(api_base(), "https://api.quindarex.io");
    EXPECT_EQ(api_base().size(), 24u);
    {
        // The value is taken as it stands, with neither spaces nor the final slash trimmed.
        ApiBaseEnv e(" http://127.0.0.1:9/ ");
        EXPECT_EQ(api_base(), " http://127.0.0.1:9/ ");
    }
    {
        // Set but empty is not the same as unset: the empty text is used and the default is not.
        ApiBaseEnv e("");
        EXPECT_EQ(api_base(), "");
    }
    {
        // These bytes are not UTF-8, and such a value counts as unset.
        ApiBaseEnv e("http://\xff\xfe");
        EXPECT_EQ(api_base(), "https://api.quindarex.io");
    }
}

TEST(ApiKey, CopiesTheKeyOfTheSettings) {
    Runtime rt(1);
    auto run = [&](std::optional<std::string> key) {
        AppConfig c;
        c.api_key = std::move(key);
        auto state = make_shared_state(c);
        // The pointer is passed by value so that the coroutine's frame keeps the state alive while
        // get_api_key works on a reference to it.
        auto task = [](SharedStatePtr s) -> Task<std::optional<Result<std::string>>> {
            co_return co_await get_api_key(*s);
        };
        return *run_blocking(rt.executor(), task(state));
    };
    // Only an absent key is an error. An empty one, or one with spaces around it, is handed on
    // unchanged.
    auto none = run(std::nullopt);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "API key not configured");
    EXPECT_EQ(run(std::string("")).value(), "");
    EXPECT_EQ(run(std::string(" k ")).value(), " k ");
}

TEST_F(ApiGet, SendsTheKeyAndTheQueryAndAnswersAnyJson) {
    srv_.push(ScriptedResponse::json(R"([1,"two",{"b":1,"a":null}])"));
    auto res = get("key-123", "/v1/candles", {{"mint", "So1 1"}, {"from", "a&b=c/é"}});
    ASSERT_TRUE(res.ok()) << res.error();
    // Objects compare by content, so the order of "a" and "b" does not matter, while the array's
    // order does.
    EXPECT_EQ(*res, nlohmann::json::parse(R"([1,"two",{"a":null,"b":1}])"));
    auto reqs = srv_.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    // Query values use form encoding: a space becomes "+", the characters &, = and / are escaped,
    // and é is escaped as its two UTF-8 bytes. The pairs keep their given order.
    EXPECT_EQ(reqs[0].target, "/v1/candles?mint=So1+1&from=a%26b%3Dc%2F%C3%A9");
    EXPECT_EQ(reqs[0].header("x-api-key"), std::optional<std::string>("key-123"));

    // A body need not be an object. A bare null is a successful answer too, not a missing one.
    for (const char* body : {"\"text\"", "42", "null"}) {
        srv_.push(ScriptedResponse::json(body));
        auto r = get("", "/v1/x");
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, nlohmann::json::parse(body));
    }
    auto last = srv_.requests().back();
    EXPECT_EQ(last.target, "/v1/x");  // an empty query adds no "?"
    // An empty key still sends the header, with an empty value.
    EXPECT_EQ(last.header("x-api-key"), std::optional<std::string>(""));
}

TEST_F(ApiGet, FailureStatusesGiveTheDetailAndOneLogEntry) {
    std::string multibyte;
    // 250 characters in 500 bytes. The cut must leave 200 characters, or 400 bytes; cutting at 200
    // bytes would keep only 100 of them.
    for (int i = 0; i < 250; ++i) multibyte += "\xC3\xA9";  // é
    std::string first200;
    for (int i = 0; i < 200; ++i) first200 += "\xC3\xA9";
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string expected;
    };
    // The detail is "error" if that is a string, even an empty one, then "message", then the body
    // as received. This is why the JSON string keeps its quotes. Only an empty body gives "(no
    // details)".
    const std::vector<Case> cases = {
        {"error member", 400, R"({"error":"bad mint","message":"ignored"})",
         "Request failed (400 Bad Request): bad mint"},
        {"message member", 404, R"({"message":"no such token"})", "Request failed (404 Not Found): no such token"},
        {"error not a string", 500, R"({"error":{"x":1},"message":"inner"})",
         "Request failed (500 Internal Server Error): inner"},
        {"empty error", 429, R"({"error":""})", "Request failed (429 Too Many Requests): "},
        {"not JSON", 502, "upstream <b>down</b>", "Request failed (502 Bad Gateway): upstream <b>down</b>"},
        {"JSON string", 400, R"("quoted")", "Request failed (400 Bad Request): \"quoted\""},
        {"empty body", 503, "", "Request failed (503 Service Unavailable): (no details)"},
        {"200 characters", 400, multibyte, "Request failed (400 Bad Request): " + first200},
        {"redirect", 302, "", "Request failed (302 Found): (no details)"},
        {"unregistered code", 599, "x", "Request failed (599 <unknown status code>): x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto resp = ScriptedResponse::text(c.body, c.status);
        // The redirect leads back to this server, so following it would show in the request count
        // at the end.
        if (c.status == 302) resp.headers.emplace_back("Location", srv_.url("/v1/elsewhere"));
        srv_.push(resp);
        auto before = log().size();
        auto res = get("k", "/v1/thing", {{"q", "1"}});
        ASSERT_FALSE(res.ok());
        EXPECT_EQ(res.error(), c.expected);
        auto entries = log();
        // The log holds at most kMaxEntries. Once it is full, a new entry no longer makes it
        // longer.
        ASSERT_EQ(entries.size(), std::min<std::size_t>(before + 1, error_log::kMaxEntries));
        EXPECT_EQ(entries.back().source, "api");
        // The path alone names the request: no base, no query.
        EXPECT_EQ(entries.back().message, "/v1/thing failed" + c.expected.substr(std::string("Request failed").size()));
        EXPECT_FALSE(entries.back().code.has_value());
    }
    EXPECT_EQ(srv_.request_count(), cases.size());  // the redirect was not followed
}

TEST_F(ApiGet, TransportAndDecodingFailuresAreNotLogged) {
    auto before = log().size();

    // The response arrives but has no JSON in it, so it is reported as a parse failure and not as
    // a failed request.
    srv_.push(ScriptedResponse::json(""));
    auto empty = get("k", "/v1/a");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "Failed to parse response: EOF while parsing a value at line 1 column 0");

    srv_.push(ScriptedResponse::json("{\"a\":"));
    auto cut = get("k", "/v1/a");
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().rfind("Failed to parse response: ", 0), 0u) << cut.error();

    {
        // An empty base leaves the bare path as the whole URL, which names no host. The text has a
        // colon straight after "Request failed", where an answered request has its status in
        // brackets.
        ApiBaseEnv bare("");
        auto r = get("k", "/v1/a");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().rfind("Request failed: ", 0), 0u) << r.error();
    }
    {
        std::uint16_t port = test::refused_port();
        ApiBaseEnv closed("http://127.0.0.1:" + std::to_string(port));
        auto r = get("k", "/v1/a");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().rfind("Request failed: ", 0), 0u) << r.error();
    }
    EXPECT_EQ(log().size(), before);
}

TEST_F(ApiGet, ABaseWithoutASchemeFailsInsteadOfGoingOutAsPlainHttp) {
    // Guessing "http://" would send the key in clear to whatever the text names.
    for (const std::string& base :
         {"127.0.0.1:" + std::to_string(srv_.port()), "localhost:" + std::to_string(srv_.port())}) {
        SCOPED_TRACE(base);
        ApiBaseEnv no_scheme(base);
        auto r = get("secret-key", "/v1/a");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().rfind("Request failed: URL rejected: ", 0), 0u) << r.error();
    }
    // The server was listening on the very port both texts name, so a count of zero shows that the
    // key was never sent.
    EXPECT_EQ(srv_.request_count(), 0u);
}

// Base and path are joined as plain text, without tidying the slashes. No response is pushed here,
// so the call relies on the server's default answer.
TEST_F(ApiGet, ABaseEndingInASlashGivesADoubleSlash) {
    ApiBaseEnv slash(srv_.url("/"));
    ASSERT_TRUE(get("k", "/v1/x").ok());
    EXPECT_EQ(srv_.requests().back().target, "//v1/x");
}

TEST(ExtractApiError, CutsByCharactersNotBytes) {
    // 201 characters of four bytes each: one is dropped, and the 200 left take 800 bytes.
    std::string four_byte;
    for (int i = 0; i < 201; ++i) four_byte += "\xF0\x9F\x98\x80";
    EXPECT_EQ(extract_api_error(four_byte).size(), 800u);
    EXPECT_EQ(extract_api_error(std::string(300, 'a')), std::string(200, 'a'));
    // An array, or an object whose "error" is not a string, offers no detail, so the body itself
    // is returned.
    EXPECT_EQ(extract_api_error("[1,2]"), "[1,2]");
    EXPECT_EQ(extract_api_error(R"({"error":5})"), R"({"error":5})");
    EXPECT_EQ(extract_api_error(""), "(no details)");
    // Invalid bytes are read as replacement characters, as a body read as text is.
    EXPECT_EQ(utf8_lossy("a\xFF"
                         "b\xE2\x82"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(ReasonPhrase, KnownAndUnknownCodes) {
    EXPECT_EQ(tls::status_text(404), "404 Not Found");
    EXPECT_EQ(tls::status_text(200), "200 OK");
    EXPECT_EQ(tls::status_text(418), "418 I'm a teapot");
    // Codes without a registered phrase get this fixed text. status_text puts the number in front,
    // as the 599 case above shows.
    EXPECT_EQ(tls::reason_phrase(299), "<unknown status code>");
}

}  // namespace
}  // namespace quindarex
