#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "commands/stream/exit_signal.hpp"
#include "commands/stream/stream_events.hpp"
#include "core/encoding/base64.hpp"
#include "core/runtime/abort.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/stream/position_handle.hpp"
#include "tests/sdk/tx/tx_fixtures.hpp"

namespace quindarex {
namespace {

namespace ss = quindarex_sdk::stream;
namespace server = stream_protocol::server;

// Answers every submission with a signature at once, after running `during` as the request is on its way: the
// moment at which an abort that the submission does not notice can arrive.
class AnsweringHttp : public tls::HttpClient {
public:
    std::function<void()> during;
    int requests = 0;
    Task<tls::HttpResult> send(tls::HttpRequest) override {
        ++requests;
        // On its way, as a real request is: the task leaves the thread and comes back with the answer.
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
        if (during) during();
        tls::HttpResponse r;
        r.status = 200;
        r.body = R"({"jsonrpc":"2.0","result":"5sig","id":1})";
        co_return r;
    }
};

class RecordingApp : public platform::App {
public:
    std::vector<std::string> events;
    void emit(std::string_view event, std::string) override { events.emplace_back(event); }
    platform::Window* window(std::string_view) override { return nullptr; }
    void run_on_main(std::function<void()> f) override { f(); }
    void on_reopen(std::function<void()>) override {}
    [[noreturn]] void exit(int) override { std::abort(); }
};

// One exit of a tracked position, handled on a context that this thread alone runs.
struct ExitAbort : ::testing::Test {
    asio::io_context io;
    Executor ex = io.get_executor();  // outlives the handler, which holds it by reference
    Keypair wallet = test::keypair_from_byte(0x41);
    SharedStatePtr state;
    AnsweringHttp http;
    RecordingApp app;
    ss::SessionEvent ev;

    ExitAbort() {
        AppConfig config;
        config.send_mode = "rpc";
        config.rpc_url = "https://rpc.test.invalid/";
        config.wallet_pubkeys = {wallet.pubkey_b58()};
        state = make_shared_state(std::move(config));
        state->unsafe_unlocked().unlocked_keypairs.emplace(wallet.pubkey_b58(), test::keypair_from_byte(0x41));

        server::PositionOpened opened;
        opened.position_id = 41;
        opened.wallet_pubkey = wallet.pubkey_b58();
        opened.mint = "MintX";
        opened.token_account = "TA1";
        server::ExitSignalWithTx exit;
        exit.session_id = 7;
        exit.position_id = 41;
        exit.wallet_pubkey = wallet.pubkey_b58();
        exit.mint = "MintX";
        exit.token_account = "TA1";
        exit.reason = "take_profit";
        exit.unsigned_tx_b64 = base64_encode(test::v0_two_signer_tx(test::key_of_byte(0x11), wallet.pubkey()).bytes);
        ev.kind = ss::SessionEvent::Kind::ExitSignal;
        ev.message = exit;
        ev.handle = ss::handle_from_message(opened);
        ev.tracked_id = 41;
    }

    AbortHandle start() { return spawn_abortable_serial(ex, handle_exit_signal(&app, http, state, ex, ev)); }
};

TEST_F(ExitAbort, AnExitHandledToItsEndTellsTheInterfaceAndFreesThePosition) {
    start();
    io.run();
    EXPECT_EQ(http.requests, 1);
    EXPECT_EQ(app.events, std::vector<std::string>{event::kExitSignal});
    EXPECT_TRUE(state->unsafe_unlocked().sells_in_flight.empty());
}

// A disconnect while the submission is on its way: the submission still completes, but the exit goes no
// further, so the interface hears nothing, and the position is free for a later sale all the same.
TEST_F(ExitAbort, AnAbortDuringTheSubmissionEndsTheExitSilentlyAndFreesThePosition) {
    AbortHandle handle = start();
    http.during = [&] {
        EXPECT_EQ(state->unsafe_unlocked().sells_in_flight.count(41), 1u);
        handle.abort();
    };
    io.run();
    EXPECT_EQ(http.requests, 1);
    EXPECT_TRUE(app.events.empty());
    EXPECT_TRUE(state->unsafe_unlocked().sells_in_flight.empty());
}

}  // namespace
}  // namespace quindarex
