/*
 * Drives the JSON-RPC client against a scripted loopback server and compares both the bytes sent
 * and the error texts returned. A test pushes its answers first, then runs the coroutine to its
 * end with run_task(), then reads the server's request log. The tests build up from the URL rule
 * to a single request, the blockhash read and finally submission with confirmation. Since answers
 * are used up in order, their number and sequence must match the requests the client makes.
 */
#include "commands/transfer/rpc_client.hpp"

#include <gtest/gtest.h>

#include "commands/transfer/instructions.hpp"
#include "commands/transfer/legacy_compile.hpp"
#include "core/encoding/base64.hpp"
#include "core/json/write.hpp"
#include "sdk/tx/send_target.hpp"
#include "tests/sdk/tx/tx_fixtures.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"
#include "tls/client_config.hpp"

namespace quindarex::transfer {
namespace {

using test::HttpServer;
using test::ScriptedResponse;

std::unique_ptr<tls::HttpClient> loopback_client() {
    auto cfg = tls::product_config();
    // Proxy variables in the environment could otherwise send these requests away from the
    // loopback server.
    cfg.use_proxy_environment = false;
    return tls::make_client(cfg).value();
}

TEST(RpcUrl, AcceptsHttpsAndPlainHttpOnlyToThisMachine) {
    // An empty setting is replaced by the default endpoint; the accepted URLs below come back
    // unchanged, character for character.
    EXPECT_EQ(rpc_url_or_default("").value(), quindarex_sdk::tx::default_rpc_url());
    const char* accepted[] = {"https://api.example.com",
                              "https://x",
                              "https://node.example:8899/path?api-key=1",
                              "http://localhost",
                              "http://localhost:8899",
                              "http://127.0.0.1:8899/rpc",
                              "http://[::1]:8899",
                              "http://localhost/?q=1"};
    for (const char* url : accepted) EXPECT_EQ(rpc_url_or_default(url).value(), url) << url;
    const char* refused[] = {"HTTPS://api.example.com",
                             " https://api.example.com",
                             "http://api.example.com",
                             "http://localhost.evil.example",
                             "http://localhost@evil.example",
                             "http://user@localhost:8899",
                             "http://127.0.0.1.evil",
                             "http://0x7f000001:18545/",
                             "http://2130706433:18545/",
                             "http://127.0.0.1:80x",
                             "http://localhostx",
                             "http://[::1].evil",
                             "ftp://localhost",
                             "http://localhost:",
                             "localhost:8899"};
    for (const char* url : refused) {
        auto r = rpc_url_or_default(url);
        ASSERT_FALSE(r.ok()) << url;
        EXPECT_EQ(r.error(), "RPC URL must use HTTPS") << url;
    }
}

TEST(RpcRequest, SendsTheEnvelopeAndJudgesOnlyTheBody) {
    HttpServer srv;
    auto client = loopback_client();
    struct Case {
        ScriptedResponse answer;
        bool ok;
        std::string text;  // the error, or the whole answer as compact JSON
    };
    // The HTTP status decides nothing: a 503 with a result succeeds and a 200 with an error member
    // fails. A present error counts even when it is null and a result stands beside it. The first
    // case also shows keys coming out sorted, with code ahead of message, although the server sent
    // them the other way round.
    const Case cases[] = {
        {ScriptedResponse::json(R"({"jsonrpc":"2.0","error":{"message":"busy","code":-32005},"id":1})", 500), false,
         R"(RPC error: {"code":-32005,"message":"busy"})"},
        {ScriptedResponse::text("<html>slow down</html>", 429), false,
         "RPC response parse failed: expected value at line 1 column 1"},
        {ScriptedResponse::json(R"({"error":null,"result":1})"), false, "RPC error: null"},
        {ScriptedResponse::json(R"({"result":{"value":7},"id":1})", 503), true, R"({"id":1,"result":{"value":7}})"},
        {ScriptedResponse::json("[1,2]"), true, "[1,2]"},
    };
    for (const auto& c : cases) {
        // One answer is queued for each call, so every case meets its own.
        srv.push(c.answer);
        auto r = test::run_task(
            rpc_request(*client, srv.url("/"), "getBalance",
                        json::from_nlohmann(nlohmann::json::array({"Pk", {{"commitment", "processed"}}}))));
        ASSERT_EQ(r.ok(), c.ok) << c.text;
        EXPECT_EQ(r.ok() ? json::dump(r.value()) : r.error(), c.text);
    }
    auto reqs = srv.requests();
    // Exactly one request per case, so the 429, 500 and 503 answers are not retried.
    ASSERT_EQ(reqs.size(), std::size(cases));
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].header("content-type").value_or(""), "application/json");
    // Compared as text, which pins the sorted key order and the compact form as well as the
    // values.
    EXPECT_EQ(reqs[0].body,
              R"({"id":1,"jsonrpc":"2.0","method":"getBalance","params":["Pk",{"commitment":"processed"}]})");
}

TEST(RpcRequest, ATransportFailureNamesTheClientsError) {
    std::string url = "http://127.0.0.1:" + std::to_string(test::refused_port()) + "/";
    auto client = loopback_client();
    auto r = test::run_task(rpc_request(*client, url, "getHealth", json::Value::array()));
    ASSERT_FALSE(r.ok());
    // Only the prefix is fixed here, as the rest is the HTTP client's own wording.
    EXPECT_TRUE(r.error().starts_with("RPC request failed: ")) << r.error();
}

TEST(RecentBlockhash, ReadsTheFinalizedHash) {
    HttpServer srv;
    auto client = loopback_client();
    const std::string hash = "GzHT99AEYAusoZNg87VTf8qCZBcBhfcerRJojD8cFSDz";
    // The raw string is closed and reopened around the hash so that the quotes of the JSON value
    // stay in place.
    srv.push(ScriptedResponse::json(R"({"result":{"context":{"slot":1},"value":{"blockhash":")" + hash +
                                    R"(","lastValidBlockHeight":9}}})"));
    auto ok = test::run_task(get_recent_blockhash(*client, srv.url("/")));
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->to_base58(), hash);
    EXPECT_EQ(srv.requests().at(0).body,
              R"({"id":1,"jsonrpc":"2.0","method":"getLatestBlockhash","params":[{"commitment":"finalized"}]})");

    const std::pair<std::string, std::string> bad[] = {
        {R"({"result":{"value":{}}})", "Missing blockhash in response"},
        {R"({"result":{"value":{"blockhash":5}}})", "Missing blockhash in response"},
        {R"({"result":[]})", "Missing blockhash in response"},
        {R"({"result":{"value":{"blockhash":"0OIl"}}})", "Invalid blockhash: Invalid Base58 string"},
        {R"({"result":{"value":{"blockhash":"abc"}}})", "Invalid blockhash: String is the wrong size"},
    };
    for (const auto& [body, text] : bad) {
        srv.push(ScriptedResponse::json(body));
        auto r = test::run_task(get_recent_blockhash(*client, srv.url("/")));
        ASSERT_FALSE(r.ok()) << body;
        EXPECT_EQ(r.error(), text);
    }
}

// Built from constants alone, so two calls serialise to the same bytes; the test of a late-awaited
// task depends on that.
quindarex_sdk::tx::VersionedTransaction sample_tx() {
    Address a, b;
    a.bytes.fill(1);
    b.bytes.fill(2);
    const Instruction ixs[] = {system_transfer_instruction(a, b, 10)};
    return unsigned_transaction(compile_legacy_message(a, ixs, quindarex_sdk::tx::Hash{}).value());
}

TEST(SendAndConfirm, SubmitsWithPreflightThenConfirms) {
    test::TempHome home;
    HttpServer srv;
    auto client = loopback_client();
    // The first answer is for the submission. The null status then means the signature is not
    // known yet, which makes the client ask again, and the processed status without an error ends
    // the wait. That gives the three requests counted below.
    srv.push(ScriptedResponse::json(R"({"jsonrpc":"2.0","result":"SigText","id":1})"));
    srv.push(ScriptedResponse::json(R"({"result":{"value":[null]}})"));
    srv.push(ScriptedResponse::json(R"({"result":{"value":[{"confirmationStatus":"processed","err":null}]}})"));
    auto tx = sample_tx();
    auto r = test::run_task(
        send_and_confirm_tx(*client, srv.url("/"), tx, {std::chrono::milliseconds(5), std::chrono::seconds(5)}));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "SigText");
    auto reqs = srv.requests();
    ASSERT_EQ(reqs.size(), 3u);
    const std::string b64 = quindarex::base64_encode(tx.serialize().value());
    EXPECT_EQ(reqs[0].body, R"({"id":1,"jsonrpc":"2.0","method":"sendTransaction","params":[")" + b64 +
                                R"(",{"encoding":"base64","skipPreflight":false}]})");
    EXPECT_NE(reqs[1].body.find("getSignatureStatuses"), std::string::npos);
}

TEST(SendAndConfirm, ATaskAwaitedAfterItsTransactionIsGoneSendsItsBytes) {
    test::TempHome home;
    HttpServer srv;
    auto client = loopback_client();
    srv.push(ScriptedResponse::json(R"({"result":"SigLate"})"));
    srv.push(ScriptedResponse::json(R"({"result":{"value":[{"err":null}]}})"));
    const std::string b64 = quindarex::base64_encode(sample_tx().serialize().value());
    // The transaction is a local of this lambda and is destroyed when it returns, before
    // run_task() drives the task. The task must therefore hold its own bytes or copy; one that
    // kept only a reference would read a dead object.
    auto task = [&] {
        const auto tx = sample_tx();
        return send_and_confirm_tx(*client, srv.url("/"), tx, {std::chrono::milliseconds(5), std::chrono::seconds(5)});
    }();
    auto r = test::run_task(std::move(task));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "SigLate");
    EXPECT_NE(srv.requests().at(0).body.find(b64), std::string::npos);
}

TEST(SendAndConfirm, AnUnserialisableTransactionSendsNothing) {
    HttpServer srv;
    auto client = loopback_client();
    auto tx = sample_tx();
    // A compact-u16 holds at most 65535, so 70000 data bytes cannot be encoded. Serialising comes
    // before any network call, which is why the request count stays at zero.
    std::get<quindarex_sdk::tx::LegacyMessage>(tx.message.message).body.instructions.at(0).data.resize(70000);
    auto r = test::run_task(send_and_confirm_tx(*client, srv.url("/"), tx));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Serialize tx: instruction data: length 70000 does not fit a compact-u16");
    EXPECT_EQ(srv.request_count(), 0u);
}

TEST(SendAndConfirm, ANonTextResultIsRefusedWithoutConfirming) {
    HttpServer srv;
    auto client = loopback_client();
    srv.push(ScriptedResponse::json(R"({"result":123})"));
    auto r = test::run_task(send_and_confirm_tx(*client, srv.url("/"), sample_tx()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Missing signature in sendTransaction response");
    // One request means that no status was asked for, as there was no signature to ask about.
    EXPECT_EQ(srv.request_count(), 1u);

    // A preflight refusal arrives as an ordinary RPC error and is passed on with its code and
    // message.
    srv.push(ScriptedResponse::json(R"({"error":{"code":-32002,"message":"Transaction simulation failed"}})"));
    auto pre = test::run_task(send_and_confirm_tx(*client, srv.url("/"), sample_tx()));
    EXPECT_EQ(pre.error(), R"(RPC error: {"code":-32002,"message":"Transaction simulation failed"})");
}

}  // namespace
}  // namespace quindarex::transfer
