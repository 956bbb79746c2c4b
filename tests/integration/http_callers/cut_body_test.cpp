/*
 * Checks what callers of the HTTP client answer, and what they write to the error log, when a
 * response body cannot be read to its end. Small coroutines reduce each caller to one text, so a
 * single table can drive them against a scripted local server. The first test breaks the body off,
 * by a close or a reset, after a success or a failure status; the second announces a body far over
 * the size limit. The callers run on the runtime's executor while the test blocks for the answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands/swap/swap_commands.hpp"
#include "commands/transfer/rpc_client.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/store.hpp"
#include "maker_api/api.hpp"
#include "maker_tx/confirm.hpp"
#include "maker_tx/sign_confirm.hpp"
#include "sdk/tx/submit.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"
#include "tls/client.hpp"

namespace quindarex {
namespace {

using test::HttpServer;
using test::ScriptedResponse;

// Gives the swap and maker calls a state that already has an API key.
SharedStatePtr keyed_state() {
    AppConfig c;
    c.api_key = "k";
    return make_shared_state(c);
}

// Each caller of the HTTP client, reduced to the text it answers: "ok " and the value, or the error text.
Task<std::string> via_api_get(std::string base) {
    // api_get takes no base address as an argument, so the test server's address goes in through
    // the environment, overwriting the one of an earlier call. The tests unset it at their end so
    // that it does not outlast the server.
    setenv("QUINDAREX_API_BASE", base.c_str(), 1);
    auto r = co_await api_get("k", "/v1/candles", {});
    co_return r.ok() ? "ok " + json::dump(*r) : r.error();
}

// `base` is taken by value, here and in the other wrappers, so that the coroutine owns its text
// while it is suspended. The local `state` likewise lives until the awaited call is over.
Task<std::string> via_api_post(std::string base) {
    auto state = keyed_state();
    maker_tx::FlowEnv env;
    env.client = &tls::client();
    env.api_base = base;
    auto r = co_await maker_tx::api_post_sign_confirm(*state, "k", "/v1/buy", "{}", "W", true, env);
    co_return r.ok() ? "ok " + *r : r.error();
}

Task<std::string> via_swap_quote(std::string base) {
    setenv("QUINDAREX_API_BASE", base.c_str(), 1);
    auto r = co_await swap::get_swap_quote(keyed_state(), "In", "Out", 1, 50);
    co_return r.ok() ? "ok " + json::dump(*r) : r.error();
}

Task<std::string> via_token_search(std::string base) {
    setenv("QUINDAREX_API_BASE", base.c_str(), 1);
    auto r = co_await swap::search_tokens(keyed_state(), "q");
    co_return r.ok() ? "ok " + swap::write_token_search_results(*r) : r.error();
}

Task<std::string> via_rpc_request(std::string base) {
    auto r = co_await transfer::rpc_request(tls::client(), base + "/rpc", "getBalance", json::Value::array());
    co_return r.ok() ? "ok " + json::dump(*r) : r.error();
}

Task<std::string> via_submit(std::string base) {
    auto r = co_await quindarex_sdk::tx::send_transaction_b64(tls::client(), base + "/rpc", "rpc", "AA==", {}, true);
    // This caller fails with an error object rather than a string, so its text() is compared.
    co_return r.ok() ? "ok " + r.value() : r.error().text();
}

Task<std::string> via_confirm(std::string base) {
    // Keeps the wait in milliseconds. The expected messages still speak of 30 seconds, as their
    // wording does not follow these values.
    const maker_tx::ConfirmTiming quick{std::chrono::milliseconds(1), std::chrono::milliseconds(30)};
    auto r = co_await maker_tx::confirm_transaction(tls::client(), base + "/rpc", "Sig", quick);
    co_return r.ok() ? "ok" : r.error();
}

// One row of the table: a caller, a body it would accept, and what it must answer and log when
// that body breaks off.
struct Caller {
    const char* name;
    Task<std::string> (*call)(std::string base);
    // A 200 body this caller would take as a success if it read it (the cut answers send it whole, then stop).
    std::string good_body;
    // What the caller answers when the body breaks off, after a failure status and after a success status;
    // "{}" stands for the client's description of the break.
    std::string on_failure_status;
    // Where this equals the text for a failure status, as for rpc_request, the caller's answer
    // does not depend on the status.
    std::string on_success_status;
    std::optional<std::string> failure_status_log;  // the error-log message a failure status adds
    std::optional<std::string> any_status_log;      // the one every cut answer adds
};

// Replaces the first "{}" and returns a pattern without one unchanged: "Failed to parse response:
// {}" ends in the client's description, while "ok []" stays as it is.
std::string fill(std::string pattern, const std::string& cut) {
    if (auto at = pattern.find("{}"); at != std::string::npos) pattern.replace(at, 2, cut);
    return pattern;
}

// The three escaped bytes are an em dash in UTF-8.
const std::string kConfirmTimeout =
    "Transaction sent but not confirmed within 30 seconds. It may still complete \xE2\x80\x94 check your wallet. "
    "Signature: Sig";

// Seven callers times four cuts make 28 runs. Each good body arrives whole, so a caller that used
// what it had received would answer with a success and fail the comparison.
TEST(CutBody, EveryCallerTellsNoResponseFromAnUnreadableBody) {
    test::TempHome home;
    Runtime rt(2);
    HttpServer srv;

    const Caller callers[] = {
        {"api_get", via_api_get, R"({"candles":[]})", "Request failed (500 Internal Server Error): (no details)",
         "Failed to parse response: {}", "/v1/candles failed (500 Internal Server Error): (no details)", std::nullopt},
        {"api_post_sign_confirm", via_api_post, R"({"tx":5})",
         "Request failed (500 Internal Server Error): (no details)", "Failed to parse response: {}",
         "/v1/buy failed (500 Internal Server Error): (no details)", std::nullopt},
        {"get_swap_quote", via_swap_quote, R"({"quote":1})", "Quote failed: (no details)", "Parse quote response: {}",
         "Quote failed (500 Internal Server Error): (no details)", std::nullopt},
        {"search_tokens", via_token_search, R"([{"address":"A"}])", "ok []", "ok []", std::nullopt, std::nullopt},
        {"rpc_request", via_rpc_request, R"({"result":1})", "RPC response parse failed: {}",
         "RPC response parse failed: {}", std::nullopt, std::nullopt},
        {"send_transaction_b64", via_submit, R"({"result":"Sig"})", "rpc response read failed (read): {}",
         "rpc response read failed (read): {}", std::nullopt, std::nullopt},
        {"confirm_transaction", via_confirm, R"({"result":{"value":[{"err":null}]}})", kConfirmTimeout, kConfirmTimeout,
         std::nullopt, "Transaction sent but not confirmed within 30s. Signature: Sig"},
    };
    struct Cut {
        const char* name;
        int status;
        // The two ways give different client texts: a reset is a receive failure, while a close is
        // reported with the number of bytes still due.
        bool reset;  // a reset after the first bytes, else an orderly close
    };
    const Cut cuts[] = {
        {"500 closed", 500, false}, {"500 reset", 500, true}, {"200 closed", 200, false}, {"200 reset", 200, true}};

    for (const auto& caller : callers) {
        for (const auto& cut : cuts) {
            SCOPED_TRACE(std::string(caller.name) + ", " + cut.name);
            // A failure status carries a detail the caller would show if it used the partial body.
            const std::string sent = cut.status == 200 ? caller.good_body : R"({"error":"partial detail"})";
            ScriptedResponse answer = ScriptedResponse::json(sent, cut.status);
            // Promises more than is sent, which is what makes the body incomplete. For
            // {"result":1}, 12 bytes long, an orderly close leaves 988 bytes remaining.
            answer.headers.emplace_back("Content-Length", "1000");
            answer.close = !cut.reset;
            answer.reset = cut.reset;
            // Captures a copy, which the server can use for as many requests as the caller makes.
            srv.set_handler([answer](const test::RecordedRequest&) { return answer; });
            const std::string description =
                cut.reset ? "Recv failure: Connection reset by peer"
                          : "transfer closed with " + std::to_string(1000 - sent.size()) + " bytes remaining to read";

            // The log keeps its entries from one run to the next, so only its growth says what
            // this run added.
            const auto before = run_blocking(rt.executor(), error_log::log_store().snapshot()).size();
            const std::string answered = run_blocking(rt.executor(), caller.call(srv.url()));
            EXPECT_EQ(answered,
                      fill(cut.status == 200 ? caller.on_success_status : caller.on_failure_status, description));

            auto entries = run_blocking(rt.executor(), error_log::log_store().snapshot());
            std::optional<std::string> logged = caller.any_status_log;
            // The failure-status message takes precedence. api_get therefore logs on 500 and not
            // on 200, whereas confirm_transaction has only the other field set and logs the same
            // text for both.
            if (cut.status != 200 && caller.failure_status_log) logged = caller.failure_status_log;
            // Must hold before entries.back() is used, which needs at least one entry.
            ASSERT_EQ(entries.size(), before + (logged ? 1 : 0));
            if (logged) {
                EXPECT_EQ(entries.back().message, *logged);
            }
        }
    }
    unsetenv("QUINDAREX_API_BASE");
    rt.stop();
}

// Going over the limit counts as a failed request, not as an unparsable answer: api_get says
// "Request failed: " here, but "Failed to parse response: " when a 200 body is cut.
TEST(OversizedBody, FailsTheCallWithItsTransportText) {
    test::TempHome home;
    Runtime rt(2);
    HttpServer srv;
    const std::string limit = "response body larger than the limit of 16777216 bytes";
    ScriptedResponse huge;
    // Announces 1073741824 bytes, 64 times the limit of 16777216. The head is written by hand, and
    // the filler set below matches the announced length.
    huge.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n";
    huge.filler_bytes = std::uint64_t{1} << 30;
    huge.close = true;
    srv.set_handler([huge](const test::RecordedRequest&) { return huge; });
    // Pairs each wrapper with its whole expected text; the callers differ only in what they put
    // before the shared limit message.
    const std::pair<Task<std::string> (*)(std::string), std::string> cases[] = {
        {via_api_get, "Request failed: " + limit},
        {via_swap_quote, "Quote request failed: " + limit},
        {via_token_search, "Token search failed: " + limit},
        {via_rpc_request, "RPC request failed: " + limit},
        // The head had arrived: the submission failed while reading the answer.
        {via_submit, "rpc response read failed (read): " + limit},
    };
    for (const auto& [call, expected] : cases) {
        EXPECT_EQ(run_blocking(rt.executor(), call(srv.url())), expected);
    }
    unsetenv("QUINDAREX_API_BASE");
    rt.stop();
}

}  // namespace
}  // namespace quindarex
