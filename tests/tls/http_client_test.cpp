#include <gtest/gtest.h>

#include "core/runtime/abort.hpp"
#include "core/runtime/runtime.hpp"
#include "tests/support/http_server.hpp"
#include "tls/client_config.hpp"
#include "tls/transport_cause.hpp"
#include "tls/url_redact.hpp"

namespace quindarex {
namespace {

using test::HttpServer;
using test::ScriptedResponse;

tls::HttpResult send(Runtime& rt, tls::HttpClient& c, tls::HttpRequest req) {
    auto task = [](tls::HttpClient& c, tls::HttpRequest req) -> Task<std::optional<tls::HttpResult>> {
        co_return co_await c.send(std::move(req));
    };
    return *run_blocking(rt.executor(), task(c, std::move(req)));
}

tls::HttpRequest get(std::string url) {
    tls::HttpRequest r;
    r.url = std::move(url);
    return r;
}

TEST(HttpClient, PlainHttpRoundTripRecordsTheRequest) {
    Runtime rt(2);
    HttpServer srv;
    srv.push(ScriptedResponse::json(R"({"ok":true})", 201));
    tls::HttpRequest req;
    req.method = "POST";
    req.url = srv.url("/v1/echo?a=1&b=2");
    req.headers = {{"Content-Type", "application/json"}, {"x-api-key", ""}};
    req.body = R"({"x":1})";
    auto res = send(rt, tls::client(), req);
    ASSERT_TRUE(res.ok()) << res.error();
    EXPECT_EQ(res->status, 201);
    EXPECT_EQ(res->body, R"({"ok":true})");
    auto reqs = srv.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/v1/echo?a=1&b=2");
    EXPECT_EQ(reqs[0].body, R"({"x":1})");
    EXPECT_EQ(reqs[0].header("x-api-key"), std::optional<std::string>(""));
    EXPECT_EQ(reqs[0].header("content-type"), std::optional<std::string>("application/json"));
    EXPECT_FALSE(reqs[0].header("user-agent").has_value());
}

TEST(HttpClient, ReusesOneConnectionAcrossRequests) {
    Runtime rt(2);
    HttpServer srv;
    for (int i = 0; i < 3; ++i) {
        auto res = send(rt, tls::client(), get(srv.url("/n")));
        ASSERT_TRUE(res.ok()) << res.error();
    }
    auto reqs = srv.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].connection, reqs[2].connection);
    EXPECT_EQ(srv.connections_accepted(), 1u);
}

// One request at a time, so each takes the transfer handle the one before gave back: nothing of one request (its
// method, body, headers or cap) reaches the next.
TEST(HttpClient, EachRequestGoesOutAsItsOwnWhateverCameBefore) {
    Runtime rt(2);
    HttpServer srv;
    auto client = std::move(tls::make_client(tls::product_config())).value();
    tls::HttpRequest post;
    post.method = "POST";
    post.url = srv.url("/post");
    post.headers = {{"x-first", "1"}};
    post.body = "body";
    post.max_body_bytes = 1;
    srv.push(ScriptedResponse::text("too long"));
    auto capped = send(rt, *client, post);
    EXPECT_FALSE(capped.ok());
    auto plain = send(rt, *client, get(srv.url("/get")));
    ASSERT_TRUE(plain.ok()) << plain.error();
    tls::HttpRequest del;
    del.method = "DELETE";
    del.url = srv.url("/delete");
    ASSERT_TRUE(send(rt, *client, del).ok());
    tls::HttpRequest put;
    put.method = "PUT";
    put.url = srv.url("/put");
    put.body = "put";
    ASSERT_TRUE(send(rt, *client, put).ok());
    srv.push(ScriptedResponse::text("answer"));
    auto last = send(rt, *client, get(srv.url("/last")));
    ASSERT_TRUE(last.ok()) << last.error();
    EXPECT_EQ(last->body, "answer");

    const auto reqs = srv.requests();
    ASSERT_EQ(reqs.size(), 5u);
    EXPECT_EQ(reqs[1].method, "GET");
    EXPECT_EQ(reqs[1].target, "/get");
    EXPECT_EQ(reqs[1].body, "");
    EXPECT_FALSE(reqs[1].header("x-first").has_value());
    EXPECT_FALSE(reqs[1].header("content-length").has_value());
    EXPECT_EQ(reqs[2].method, "DELETE");
    EXPECT_EQ(reqs[2].body, "");
    EXPECT_EQ(reqs[3].method, "PUT");
    EXPECT_EQ(reqs[3].body, "put");
    EXPECT_EQ(reqs[4].method, "GET");
    EXPECT_EQ(reqs[4].body, "");
}

std::unique_ptr<tls::HttpClient> loopback_client(std::chrono::milliseconds request_timeout) {
    auto c = tls::product_config();
    c.request_timeout = request_timeout;
    c.use_proxy_environment = false;
    return std::move(tls::make_client(std::move(c))).value();
}

TEST(HttpClient, DoesNotFollowRedirects) {
    Runtime rt(2);
    HttpServer srv;
    ScriptedResponse redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", srv.url("/elsewhere")}};
    srv.push(redirect);
    auto res = send(rt, tls::client(), get(srv.url("/v1/start")));
    ASSERT_TRUE(res.ok()) << res.error();
    EXPECT_EQ(res->status, 302);
    bool has_location = false;
    for (const auto& [k, v] : res->headers) has_location |= (k == "Location" && v == srv.url("/elsewhere"));
    EXPECT_TRUE(has_location);
    EXPECT_EQ(srv.request_count(), 1u);
}

TEST(HttpClient, TransportErrorsCarryNoQueryOrUserInfo) {
    Runtime rt(2);
    // A port that was just free: nothing listens there.
    std::uint16_t port = test::refused_port();
    auto url = "http://alice:hunter2@127.0.0.1:" + std::to_string(port) + "/rpc?api-key=SECRETKEY#frag";
    auto res = send(rt, tls::client(), get(url));
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().find("SECRETKEY"), std::string::npos) << res.error();
    EXPECT_EQ(res.error().find("hunter2"), std::string::npos) << res.error();

    EXPECT_EQ(tls::redact_url_secrets("failed for https://u:p@h/x?k=v#f", "https://u:p@h/x?k=v#f"),
              "failed for https://[redacted]@h/x?[redacted]");
    EXPECT_EQ(tls::redact_url_secrets("bad user bob:longpass; query api-key=K12345",
                                      "https://bob:longpass@h/?api-key=K12345"),
              "bad user [redacted]; query [redacted]");
    EXPECT_EQ(tls::redact_url_secrets("no url here", "https://h/x"), "no url here");
}

TEST(HttpClient, RejectsHeaderValuesThatCouldSplitTheRequest) {
    Runtime rt(2);
    HttpServer srv;
    auto req = get(srv.url("/x"));
    req.headers = {{"x-api-key", "abc\r\nX-Injected: 1"}};
    auto res = send(rt, tls::client(), req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error(), "invalid HTTP header value");
    EXPECT_EQ(srv.request_count(), 0u);
}

TEST(HttpClient, EndsARequestThatOutlivesItsTimeout) {
    Runtime rt(2);
    HttpServer srv;
    ScriptedResponse slow = ScriptedResponse::json("{}");
    slow.delay = std::chrono::milliseconds(2000);
    srv.push(slow);
    auto c = loopback_client(std::chrono::milliseconds(200));
    auto started = std::chrono::steady_clock::now();
    auto res = send(rt, *c, get(srv.url("/slow")));
    ASSERT_FALSE(res.ok());
    EXPECT_NE(res.error().find("timed out"), std::string::npos) << res.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
}

TEST(HttpClient, ServesManyConcurrentRequestsAndAnAbortedOneEndsAtOnce) {
    Runtime rt(4);
    HttpServer srv;
    srv.set_handler([](const test::RecordedRequest& r) {
        auto resp = ScriptedResponse::text(r.target);
        if (r.target == "/hang") resp.delay = std::chrono::milliseconds(3000);
        return resp;
    });
    auto task = [](HttpServer& srv) -> Task<std::optional<int>> {
        std::vector<std::string> bodies(16);
        auto one = [](std::string url, std::string& out) -> Task<void> {
            auto r = co_await tls::client().send(get(std::move(url)));
            out = r.ok() ? r->body : "error: " + r.error();
        };
        auto ex = co_await asio::this_coro::executor;
        std::atomic<int> done{0};
        for (int i = 0; i < 16; ++i) {
            asio::co_spawn(ex, one(srv.url("/n" + std::to_string(i)), bodies[i]),
                           [&done](std::exception_ptr) { ++done; });
        }
        while (done < 16) co_await sleep_for(std::chrono::milliseconds(5));
        int ok = 0;
        for (int i = 0; i < 16; ++i) ok += bodies[i] == "/n" + std::to_string(i);
        co_return ok;
    };
    EXPECT_EQ(*run_blocking(rt.executor(), task(srv)), 16);

    std::atomic<bool> finished{false};
    auto hang = [](std::string url, std::atomic<bool>& finished) -> Task<void> {
        struct Flag {
            std::atomic<bool>& f;
            ~Flag() { f = true; }
        } flag{finished};
        (void)co_await tls::client().send(get(std::move(url)));
    };
    auto handle = spawn_abortable(rt.executor(), hang(srv.url("/hang"), finished));
    ASSERT_TRUE(srv.wait_for_requests(17));
    auto started = std::chrono::steady_clock::now();
    handle.abort();
    while (!finished && std::chrono::steady_clock::now() - started < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(finished.load());
}

TEST(HttpClient, ARuntimeMayEndWhileItsRequestIsOnTheNetwork) {
    HttpServer srv;
    ScriptedResponse slow = ScriptedResponse::text("late");
    slow.delay = std::chrono::milliseconds(150);
    srv.push(slow);
    {
        Runtime rt(1);
        auto task = [](std::string url) -> Task<void> { (void)co_await tls::client().send(get(std::move(url))); };
        spawn_detached(rt.executor(), task(srv.url("/slow")));
        ASSERT_TRUE(srv.wait_for_requests(1));
    }
    // The answer arrives after its runtime is gone; the client drops it and keeps serving others.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    Runtime rt(1);
    auto res = send(rt, tls::client(), get(srv.url("/after")));
    ASSERT_TRUE(res.ok()) << res.error();
    EXPECT_EQ(res->status, 200);
}

TEST(HttpClient, StopsABodyAsSoonAsItPassesTheCap) {
    Runtime rt(2);
    HttpServer srv;
    auto c = loopback_client(std::chrono::milliseconds(30'000));
    auto capped = [&](std::string path, std::size_t cap) {
        tls::HttpRequest r = get(srv.url(path));
        r.max_body_bytes = cap;
        return r;
    };

    srv.push(ScriptedResponse::text(std::string(1000, 'a')));
    auto at_cap = send(rt, *c, capped("/exact", 1000));
    ASSERT_TRUE(at_cap.ok()) << at_cap.error();
    EXPECT_EQ(at_cap->body.size(), 1000u);

    srv.push(ScriptedResponse::text(std::string(1001, 'a')));
    auto over = send(rt, *c, capped("/over", 1000));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "response body larger than the limit of 1000 bytes");
    EXPECT_EQ(over.partial(), nullptr);  // nothing of it reaches the caller

    // A peer that would send a gigabyte: the default cap ends the transfer, so what the server managed to
    // hand over stays near the cap plus what the sockets buffer.
    const std::uint64_t gigabyte = std::uint64_t{1} << 30;
    ScriptedResponse huge;
    huge.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(gigabyte) + "\r\n\r\n";
    huge.filler_bytes = gigabyte;
    huge.close = true;
    srv.push(huge);
    auto flood = send(rt, *c, get(srv.url("/flood")));
    ASSERT_FALSE(flood.ok());
    EXPECT_EQ(flood.error(), "response body larger than the limit of 16777216 bytes");
    EXPECT_TRUE(flood.failure().head_arrived);
    ASSERT_TRUE(srv.wait_until_idle(std::chrono::seconds(30)));
    EXPECT_LT(srv.filler_written(), tls::kDefaultMaxBodyBytes + (std::uint64_t{64} << 20));
}

TEST(TransportCause, ReadsLibcurlsResultCodes) {
    const std::pair<CURLcode, tls::TransportCause> cases[] = {
        {CURLE_OPERATION_TIMEDOUT, tls::TransportCause::timeout},
        {CURLE_COULDNT_RESOLVE_HOST, tls::TransportCause::connect},
        {CURLE_COULDNT_RESOLVE_PROXY, tls::TransportCause::connect},
        {CURLE_COULDNT_CONNECT, tls::TransportCause::connect},
        {CURLE_SSL_CONNECT_ERROR, tls::TransportCause::connect},  // the handshake is part of connecting
        {CURLE_PEER_FAILED_VERIFICATION, tls::TransportCause::connect},
        {CURLE_SSL_CACERT_BADFILE, tls::TransportCause::connect},
        {CURLE_SEND_ERROR, tls::TransportCause::other},
        {CURLE_RECV_ERROR, tls::TransportCause::other},
        {CURLE_GOT_NOTHING, tls::TransportCause::other},
        {CURLE_PARTIAL_FILE, tls::TransportCause::other},
        {CURLE_UNSUPPORTED_PROTOCOL, tls::TransportCause::other},  // a reply that is not HTTP
        {CURLE_WEIRD_SERVER_REPLY, tls::TransportCause::other},
        {CURLE_WRITE_ERROR, tls::TransportCause::other},
    };
    for (const auto& [code, cause] : cases) EXPECT_EQ(tls::transport_cause(code), cause) << code;
}

}  // namespace
}  // namespace quindarex
