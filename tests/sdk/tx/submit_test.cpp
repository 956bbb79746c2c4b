/*
 * Checks how a base64 transaction is sent as a JSON-RPC sendTransaction request and how the
 * outcome becomes either a signature or a typed error. The SendTransaction tests run against a
 * scripted client in the same process, which lets them compare the exact URL, headers and body and
 * feed in chosen transport failures. The SendTransactionLoopback tests send through the real HTTP
 * client to servers on this machine, so that real status codes, broken connections and time limits
 * produce the outcome. The remaining tests cover the shortening of bodies for error texts and the
 * fixed wording of errors. Where a scripted answer is used, it has to be in place before the task
 * runs.
 */
#include "sdk/tx/submit.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/json/write.hpp"
#include "tests/sdk/tx/tx_fixtures.hpp"
#include "tests/support/http_server.hpp"
#include "tls/client_config.hpp"

namespace quindarex_sdk::tx {
namespace {

using quindarex::test::HttpServer;
using quindarex::test::ScriptedResponse;

// The members stand in alphabetical order because bodies are compared as text, so a change of
// order or spacing fails the tests just as a changed value does. This form goes to a plain RPC
// endpoint: it allows three retries and names a preflight commitment.
constexpr const char* kRpcOptions =
    R"({"encoding":"base64","maxRetries":3,"preflightCommitment":"processed","skipPreflight":true})";
// The form for the two relay targets differs in two ways: maxRetries is 0, and preflightCommitment
// is absent rather than null.
constexpr const char* kPlainOptions = R"({"encoding":"base64","maxRetries":0,"skipPreflight":true})";

// The transaction is pasted in without JSON escaping, so this helper suits plain base64 text such
// as "AQID". Text holding quotes, backslashes or control characters needs a document built and
// dumped instead, as in TheBodyIsTheSortedJsonOfTheRequest.
std::string expected_body(const std::string& b64, const char* options) {
    return R"({"id":1,"jsonrpc":"2.0","method":"sendTransaction","params":[")" + b64 + R"(",)" + options + "]}";
}

TEST(SendTransaction, SendsEachTargetsExactRequest) {
    struct Case {
        SendTarget target;
        const char* options;
        // Headers expected after content-type, in the order they must appear in the request.
        std::vector<std::pair<std::string, std::string>> extra;
    };
    const Case cases[] = {
        {SendTarget::rpc("https://rpc.example/?api-key=1"), kRpcOptions, {}},
        {SendTarget::helius_sender(), kPlainOptions, {}},
        {SendTarget::astralane("secret", std::string("fr")), kPlainOptions, {{"x-api-key", "secret"}}},
    };
    for (const auto& c : cases) {
        // A new client for each case keeps the request count at one and makes requests[0] belong
        // to the case at hand.
        quindarex::test::ScriptedClient client;
        client.answers.push_back(quindarex::test::http_answer(200, R"({"jsonrpc":"2.0","result":"5igSig","id":1})"));
        auto sig = quindarex::test::run_task(send_transaction_b64_to(client, c.target, "AQID"));
        // ASSERT leaves the whole test on failure, so value() is never asked of a result that
        // holds an error.
        ASSERT_TRUE(sig.ok()) << sig.error().text();
        EXPECT_EQ(sig.value(), "5igSig");
        ASSERT_EQ(client.requests.size(), 1u);
        const auto& req = client.requests[0];
        EXPECT_EQ(req.method, "POST");
        // The expected URL is taken from the target itself, so this line shows that the endpoint
        // is passed on unchanged, not that it is spelled correctly. The later test with region
        // "ny" spells one out.
        EXPECT_EQ(req.url, c.target.endpoint());
        EXPECT_EQ(req.body, expected_body("AQID", c.options));
        // The lists are compared whole and in order: content-type comes first, then the API key
        // where there is one. An additional header would fail the comparison too.
        std::vector<std::pair<std::string, std::string>> headers = {{"content-type", "application/json"}};
        headers.insert(headers.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(req.headers, headers);
    }
}

TEST(SendTransaction, TheBodyIsTheSortedJsonOfTheRequest) {
    // Built as a document and written by the general writer: the text the body must equal, escapes included.
    for (const std::string& tx : {std::string("AQID"), std::string("q\"b\\s\x01") + "\xC3\xA9"}) {
        for (const bool rpc : {true, false}) {
            // The order in which members are listed here has no effect, since nlohmann::json keeps
            // object keys sorted by default. The second transaction text holds a quote, a
            // backslash, the control byte 0x01 and a two-byte UTF-8 character, so the escaping is
            // compared as well as the layout.
            nlohmann::json options = {{"encoding", "base64"}, {"skipPreflight", true}, {"maxRetries", rpc ? 3 : 0}};
            if (rpc) options["preflightCommitment"] = "processed";
            // The outer braces become an object because each element is a pair led by a string.
            // The params list is built with json::array so that its type does not hang on that
            // same brace-list rule.
            const nlohmann::json doc = {{"jsonrpc", "2.0"},
                                        {"id", 1},
                                        {"method", "sendTransaction"},
                                        {"params", nlohmann::json::array({tx, options})}};
            EXPECT_EQ(send_transaction_body(tx, rpc), quindarex::json::dump(doc)) << tx << " rpc=" << rpc;
        }
    }
}

TEST(SendTransaction, ATaskStartedAfterItsTargetIsGoneStillSendsToIt) {
    quindarex::test::ScriptedClient client;
    client.answers.push_back(quindarex::test::http_answer(200, R"({"result":"Sig"})"));
    // The target is built under the state lock and dropped before the submission is awaited.
    auto task = [&client] {
        // The target dies when the lambda returns, before the task is run, so the task must hold
        // its own copy of the URL and key it needs. A reference kept to the target would dangle by
        // then. The client is captured by reference and may be, since it outlives the task.
        const SendTarget target = SendTarget::astralane("key-9", std::string("ny"));
        return send_transaction_b64_to(client, target, "AQID");
    }();
    auto sig = quindarex::test::run_task(std::move(task));
    ASSERT_TRUE(sig.ok()) << sig.error().text();
    ASSERT_EQ(client.requests.size(), 1u);
    // Both the region "ny" in the host and "key-9" in the last header come from the destroyed
    // target, so the two checks together show that its parts outlived it.
    EXPECT_EQ(client.requests[0].url, std::string("https://ny.") + QUINDAREX_ASTRALANE_HOST + "/iris");
    EXPECT_EQ(client.requests[0].headers.back(), (std::pair<std::string, std::string>{"x-api-key", "key-9"}));
}

TEST(SendTransaction, TakesTheKindFromTheClientsCauseAndHowFarTheExchangeGot) {
    using quindarex::tls::TransportCause;
    using quindarex::tls::TransportError;
    struct Case {
        // The fields are the client's message, the cause and a flag for how far the exchange got.
        // With the flag false the kind is RequestSend, with true it is ResponseRead. The word in
        // brackets follows the cause, except that "other" is shown by its phase: {"c", other,
        // false} gives "(send)" and {"e", other, true} gives "(read)".
        TransportError failure;
        TxSubmitError::Kind kind;
        std::string text;
    };
    // The wording is whatever the client said; only the cause and the phase decide.
    const Case cases[] = {
        {{"a", TransportCause::connect, false},
         TxSubmitError::Kind::RequestSend,
         "rpc request send failed (connect): a"},
        {{"b", TransportCause::timeout, false},
         TxSubmitError::Kind::RequestSend,
         "rpc request send failed (timeout): b"},
        {{"c", TransportCause::other, false}, TxSubmitError::Kind::RequestSend, "rpc request send failed (send): c"},
        {{"d", TransportCause::timeout, true},
         TxSubmitError::Kind::ResponseRead,
         "rpc response read failed (timeout): d"},
        {{"e", TransportCause::other, true}, TxSubmitError::Kind::ResponseRead, "rpc response read failed (read): e"},
        // Words that once steered the guess change nothing.
        {{"Operation timed out, connection refused", TransportCause::other, false},
         TxSubmitError::Kind::RequestSend,
         "rpc request send failed (send): Operation timed out, connection refused"},
    };
    for (const auto& c : cases) {
        quindarex::test::ScriptedClient client;
        // The scripted answer is a transport error instead of a response, so there is no status or
        // body to look at and the failure itself decides the result.
        client.answers.push_back(c.failure);
        auto r = quindarex::test::run_task(send_transaction_b64_to(client, SendTarget::rpc("http://x"), "AA=="));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind(), c.kind) << c.text;
        EXPECT_EQ(r.error().text(), c.text);
    }
}

// A client of the real kind, told to reach the test hosts on this machine.
std::unique_ptr<quindarex::tls::HttpClient> loopback_client(const HttpServer& srv) {
    auto cfg = quindarex::tls::product_config();
    // A proxy named in the environment could otherwise take these requests away from the loopback
    // servers and make the outcome depend on the machine.
    cfg.use_proxy_environment = false;
    // The entry reads name:port:address and covers one port, so a client made for one server finds
    // this name at that server's port alone. The name has to match what loopback_hosts yields once
    // the region is put in front.
    cfg.resolve = {"fr.astralane.test:" + std::to_string(srv.port()) + ":127.0.0.1"};
    return quindarex::tls::make_client(cfg).value();
}

SendHosts loopback_hosts(const HttpServer& srv) {
    const std::string port = std::to_string(srv.port());
    // The port is part of each host text. For Astralane the region goes in front, so with port
    // 8080 "astralane.test:8080" becomes "fr.astralane.test:8080", which is the name
    // loopback_client resolves to 127.0.0.1.
    return SendHosts{"http", "127.0.0.1:" + port, "astralane.test:" + port};
}

TEST(SendTransactionLoopback, EachTargetReachesItsPathWithItsBody) {
    HttpServer srv;
    srv.set_handler([](const quindarex::test::RecordedRequest&) {
        return ScriptedResponse::json(R"({"jsonrpc":"2.0","result":"sig-from-node","id":1})");
    });
    auto client = loopback_client(srv);
    const SendHosts hosts = loopback_hosts(srv);
    // The RPC target carries its own URL, while the other two take scheme and host from the hosts
    // argument. Leaving the Astralane region out must lead to "fr", the one region name the client
    // can resolve here.
    const SendTarget targets[] = {SendTarget::rpc(srv.url("/rpc")), SendTarget::helius_sender(),
                                  SendTarget::astralane("", std::nullopt)};
    for (const auto& t : targets) {
        auto sig = quindarex::test::run_task(send_transaction_b64_to(*client, t, "AQID", hosts));
        ASSERT_TRUE(sig.ok()) << sig.error().text();
        EXPECT_EQ(sig.value(), "sig-from-node");
    }
    // The sends run one after another against one server, so the recorded requests stand in the
    // order of the targets.
    auto reqs = srv.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].target, "/rpc");
    EXPECT_EQ(reqs[0].body, expected_body("AQID", kRpcOptions));
    EXPECT_EQ(reqs[1].target, "/fast");
    EXPECT_EQ(reqs[1].body, expected_body("AQID", kPlainOptions));
    EXPECT_FALSE(reqs[1].header("x-api-key").has_value());
    EXPECT_EQ(reqs[2].target, "/iris");
    // The Host header keeps the name and port although the connection itself goes to 127.0.0.1.
    EXPECT_EQ(reqs[2].header("host").value_or(""), "fr.astralane.test:" + std::to_string(srv.port()));
    // An empty key is still sent as a header with an empty value. The fallback "absent" tells that
    // apart from a header that was left out, which an empty fallback could not.
    EXPECT_EQ(reqs[2].header("x-api-key").value_or("absent"), "");
    for (const auto& r : reqs) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.header("content-type").value_or(""), "application/json");
    }
}

TEST(SendTransactionLoopback, TurnsEveryAnswerIntoItsVariant) {
    // The page is 12 + 300 + 14 = 326 characters long, so the error text has to cut it at 220,
    // which leaves the opening tags and 208 of the x's.
    const std::string html = "<html><body>" + std::string(300, 'x') + "</body></html>";
    struct Case {
        ScriptedResponse answer;
        TxSubmitError::Kind kind;
        std::string text;
    };
    // The cases fix the order of the decisions. The status comes first, so a 500 with a JSON error
    // is HttpStatus and not RpcError. Then the body must parse. Then an "error" member wins over a
    // "result", even when it is null. Last, a result that is not a string is quoted alone, as with
    // 123, while an answer without one is quoted whole. The quoted error object has its keys
    // sorted, so "code" precedes "message" whatever the server's order.
    const Case cases[] = {
        {ScriptedResponse::text(html, 429), TxSubmitError::Kind::HttpStatus,
         "helius sender http 429: " + html.substr(0, 220)},
        {ScriptedResponse::json(R"({"error":"boom"})", 500), TxSubmitError::Kind::HttpStatus,
         R"(helius sender http 500: {"error":"boom"})"},
        {ScriptedResponse::text("<html>busy</html>"), TxSubmitError::Kind::DecodeResponse,
         "helius sender response decode failed: expected value at line 1 column 1. body=<html>busy</html>"},
        {ScriptedResponse::json(R"({"jsonrpc":"2.0","id":1,"error":{"message":"Blockhash not found","code":-32002}})"),
         TxSubmitError::Kind::RpcError,
         R"(helius sender returned error: {"code":-32002,"message":"Blockhash not found"})"},
        {ScriptedResponse::json(R"({"error":null,"result":"5xSig"})"), TxSubmitError::Kind::RpcError,
         "helius sender returned error: null"},
        {ScriptedResponse::json(R"({"result":123})"), TxSubmitError::Kind::MissingSignature,
         "helius sender response missing signature: 123"},
        {ScriptedResponse::json(R"({"id":1})"), TxSubmitError::Kind::MissingSignature,
         R"(helius sender response missing signature: {"id":1})"},
        {ScriptedResponse::json(R"(["5xSig"])"), TxSubmitError::Kind::MissingSignature,
         R"(helius sender response missing signature: ["5xSig"])"},
    };
    HttpServer srv;
    auto client = loopback_client(srv);
    for (const auto& c : cases) {
        srv.push(c.answer);
        auto r = quindarex::test::run_task(
            send_transaction_b64_to(*client, SendTarget::helius_sender(), "AA==", loopback_hosts(srv)));
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().kind(), c.kind) << c.text;
        EXPECT_EQ(r.error().text(), c.text);
    }
    // One request per case: an answer such as 429 or 500 must not make the sender try again by
    // itself.
    EXPECT_EQ(srv.request_count(), std::size(cases));
}

// The usual answer is read without a tree; every other form of a successful answer reaches the same signature
// through the full reading.
TEST(SendTransactionLoopback, ReadsTheSignatureOfEveryFormOfASuccessfulAnswer) {
    struct Case {
        const char* answer;
        bool json;  // false: no JSON at all, which no reading takes a signature from
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","result":"5xSig","id":1})", true},
        {" {\n\"result\" : \"5xSig\" ,\t\"id\" : -0 , \"ok\":true,\"no\":false,\"none\":null }\r\n", true},
        {R"({"id":1,"context":{"slot":5},"result":"5xSig"})", true},
        {R"({"result":"5x\u0053ig","id":1})", true},
        {"{\"note\":\"\xc3\xa9\",\"result\":\"5xSig\"}", true},
        {R"({"id":1.5,"result":"5xSig"})", true},
        {R"({"id":01,"result":"5xSig"})", false},
        {R"({"result":"5xSig"} x)", false},
    };
    HttpServer srv;
    auto client = loopback_client(srv);
    for (const auto& c : cases) {
        srv.push(ScriptedResponse::json(c.answer));
        auto r = quindarex::test::run_task(
            send_transaction_b64_to(*client, SendTarget::helius_sender(), "AA==", loopback_hosts(srv)));
        if (!c.json) {
            ASSERT_FALSE(r.ok()) << c.answer;
            EXPECT_EQ(r.error().kind(), TxSubmitError::Kind::DecodeResponse) << c.answer;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.answer << " -> " << r.error().text();
        EXPECT_EQ(r.value(), "5xSig") << c.answer;
    }
}

TEST(SendTransactionLoopback, ARefusedConnectionIsASendFailureOfKindConnect) {
    std::string url = "http://127.0.0.1:" + std::to_string(quindarex::test::refused_port()) + "/";
    // This server gets no request. It is here because loopback_client needs a port for its name
    // entry, while the request goes to the refused URL.
    HttpServer unused;
    auto client = loopback_client(unused);
    auto r = quindarex::test::run_task(send_transaction_b64_to(*client, SendTarget::rpc(url), "AA=="));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), TxSubmitError::Kind::RequestSend);
    EXPECT_TRUE(r.error().text().starts_with("rpc request send failed (connect): ")) << r.error().text();
}

TEST(SendTransactionLoopback, ABodyCutShortIsAReadFailure) {
    HttpServer srv;
    ScriptedResponse cut = ScriptedResponse::json(R"({"jsonrpc":"2.0","res)");
    // The header announces 1000 bytes while the body holds 21, and closing the connection is what
    // tells the client that the rest will not come. The fragment is not valid JSON either, yet the
    // result must be a read failure and not a decode failure.
    cut.headers.emplace_back("Content-Length", "1000");
    cut.close = true;
    srv.push(cut);
    auto client = loopback_client(srv);
    auto r = quindarex::test::run_task(send_transaction_b64_to(*client, SendTarget::rpc(srv.url("/")), "AA=="));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), TxSubmitError::Kind::ResponseRead) << r.error().text();
    EXPECT_TRUE(r.error().text().starts_with("rpc response read failed (read): ")) << r.error().text();
}

// Every way an exchange can break, against real servers on this machine.
TEST(SendTransactionLoopback, EachBreakOfTheExchangeGetsItsKind) {
    // The bytes replace the whole response, so status line and headers can be broken at will. The
    // flag picks a reset connection over an orderly close.
    auto raw = [](std::string bytes, bool reset) {
        ScriptedResponse r;
        r.raw = std::move(bytes);
        r.reset = reset;
        r.close = true;
        return r;
    };
    // The body is 16 bytes long and 100 are announced, which is where the "84 bytes remaining" in
    // the expected text comes from. Changing the body or the length changes that number.
    ScriptedResponse cut = ScriptedResponse::json(R"({"result":"Sig"})");
    cut.headers.emplace_back("Content-Length", "100");
    cut.close = true;
    ScriptedResponse cut_reset = cut;
    cut_reset.reset = true;
    ScriptedResponse slow_head = ScriptedResponse::json(R"({"result":"Sig"})");
    slow_head.delay = std::chrono::seconds(20);
    ScriptedResponse slow_body = raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"res", false);
    // The hold keeps the connection open after the first five body bytes. Without it the close
    // would come at once and the case would turn from a timeout into a body cut short.
    slow_body.hold = std::chrono::seconds(20);

    struct Case {
        const char* name;
        std::optional<ScriptedResponse> answer;  // none: the case brings its own endpoint
        std::string expected;                    // the text, or its start when it ends in "..."
        TxSubmitError::Kind kind;
    };
    // The dividing line is the end of the response headers. A failure before it is RequestSend,
    // even when a complete "200 OK" status line has arrived, and a failure after it is
    // ResponseRead. A time limit can strike on either side, and a failed TLS handshake counts as a
    // connect failure.
    const Case cases[] = {
        {"reset before any response byte", raw("", true), "rpc request send failed (send): Recv failure: ...",
         TxSubmitError::Kind::RequestSend},
        {"not HTTP", raw("SSH-2.0-OpenSSH\r\n\r\n", false),
         "rpc request send failed (send): Received HTTP/0.9 when not allowed", TxSubmitError::Kind::RequestSend},
        {"closed partway through the headers", raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", false),
         "rpc request send failed (send): connection closed before the response headers were complete",
         TxSubmitError::Kind::RequestSend},
        {"closed before the status line ended", raw("HTTP/1.1 20", false), "rpc request send failed (send): ...",
         TxSubmitError::Kind::RequestSend},
        {"no answer before the time limit", slow_head, "rpc request send failed (timeout): ...",
         TxSubmitError::Kind::RequestSend},
        {"body cut short", cut, "rpc response read failed (read): transfer closed with 84 bytes remaining to read",
         TxSubmitError::Kind::ResponseRead},
        {"reset partway through the body", cut_reset, "rpc response read failed (read): Recv failure: ...",
         TxSubmitError::Kind::ResponseRead},
        {"body stalls past the time limit", slow_body, "rpc response read failed (timeout): ...",
         TxSubmitError::Kind::ResponseRead},
        {"refused connection", std::nullopt, "rpc request send failed (connect): ...",
         TxSubmitError::Kind::RequestSend},
        {"TLS handshake against a plain server", std::nullopt, "rpc request send failed (connect): ...",
         TxSubmitError::Kind::RequestSend},
    };

    HttpServer srv;
    // A plain server that answers whatever arrives first, as one on the wrong port would.
    HttpServer plain;
    plain.set_greeting("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    std::string refused = "http://127.0.0.1:" + std::to_string(quindarex::test::refused_port()) + "/";
    auto cfg = quindarex::tls::product_config();
    cfg.use_proxy_environment = false;
    // The limit must stay well below the 20 second delays above, or the two stalling cases would
    // not time out. It is also how long each of them makes the test wait.
    cfg.request_timeout = std::chrono::milliseconds(1500);
    auto client = quindarex::tls::make_client(cfg).value();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string endpoint = srv.url("/rpc");
        if (c.answer) {
            srv.push(*c.answer);
        } else if (c.name == std::string("refused connection")) {
            endpoint = refused;
        } else {
            endpoint = "https://127.0.0.1:" + std::to_string(plain.port()) + "/rpc";
        }
        auto r = quindarex::test::run_task(send_transaction_b64(*client, endpoint, "rpc", "AA==", {}, true));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind(), c.kind) << r.error().text();
        // The dots stand for wording that is not pinned down. Dropping those three characters
        // leaves the prefix to compare.
        if (c.expected.ends_with("...")) {
            EXPECT_TRUE(r.error().text().starts_with(c.expected.substr(0, c.expected.size() - 3))) << r.error().text();
        } else {
            EXPECT_EQ(r.error().text(), c.expected);
        }
    }
}

TEST(SummarizeBody, CountsCharactersNotBytes) {
    std::string two_byte;
    for (int i = 0; i < 300; ++i) two_byte += "\xC3\xA9";
    std::string s = summarize_body(two_byte);
    // The limit is 220 characters. Here 300 two-byte characters make 600 bytes, and 220 of them
    // are 440 bytes.
    EXPECT_EQ(s.size(), 440u);
    EXPECT_EQ(s, two_byte.substr(0, 440));
    EXPECT_EQ(summarize_body("short"), "short");
    // The 219 letters and one four-byte character make exactly 220 characters in 223 bytes, so the
    // last one is kept whole and "tail" goes.
    std::string mixed = std::string(219, 'a') + "\xF0\x9F\x98\x80" + "tail";
    EXPECT_EQ(summarize_body(mixed), mixed.substr(0, 223));
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD, three bytes long.
    // The literals are split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(summarize_body("a\xFF"
                             "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(TxSubmitError, DisplaysItsFixedTexts) {
    EXPECT_EQ(TxSubmitError::sign_tx("x").text(), "sign tx: x");
    EXPECT_EQ(TxSubmitError::serialize_tx("y").text(), "serialize tx: y");
    EXPECT_EQ(TxSubmitError::confirm_timeout("S").text(), "tx confirm timed out for S");
    EXPECT_EQ(TxSubmitError::tx_failed("S", "E").text(), "tx failed on-chain for S: E");
    EXPECT_EQ(TxSubmitError::http_status("astralane", 401, "bad key").text(), "astralane http 401: bad key");
}

}  // namespace
}  // namespace quindarex_sdk::tx
