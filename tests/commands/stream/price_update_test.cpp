/*
 * Drives a running session loop with price updates and checks the events it emits and the history
 * it writes. Messages go in through the inbound queue, the loop changes the record in the shared
 * state, and the services callback collects each event as one string. A helper coroutine holds the
 * state's lock so that updates have to queue behind it, then lets go. The same sequence runs with
 * sends from the test's thread and from the stream's serial executor, because the two can take
 * different paths through the loop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/stream/session_loop.hpp"
#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "sdk/stream/stream_session.hpp"
#include "tests/sdk/stream/fixture.hpp"

namespace quindarex {
namespace {

namespace ss = quindarex_sdk::stream;
namespace sp = stream_protocol;
using namespace std::chrono_literals;

// One session loop over an in-memory connection with one tracked position, recording the interface's events.
class PriceUpdates : public ::testing::Test {
protected:
    Runtime rt{2};
    // Guards events, which the services callback appends to while the test's thread reads; cv is
    // signalled after each append.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;  // "name payload"
    platform::HeadlessServices services{[this](std::string_view name, const std::string& payload) {
        std::lock_guard<std::mutex> l(m);
        events.push_back(std::string(name) + " " + payload);
        cv.notify_all();
    }};
    SharedStatePtr state = make_shared_state(AppConfig{});
    std::optional<QueueReceiver<sp::ClientMessage>> sent;
    std::optional<QueueSender<sp::ServerMessage>> inbound;
    std::optional<QueueSender<ss::SessionCommand>> commands;
    AbortHandle loop;

    void SetUp() override {
        test::InMemoryConnection c = test::in_memory_connection(rt.serial_executor());
        sent.emplace(std::move(c.sent));
        inbound.emplace(std::move(c.inbound));
        std::shared_ptr<ss::StreamSession> session =
            ss::StreamSession::from_connection_with_strategy(std::move(c.connection), sp::StrategyConfigMsg{}, 0);
        // The loop waits for its events through the lanes, so they are enabled before the session
        // is moved into it.
        session->enable_lanes(64);
        auto [command_tx, command_rx] = bounded_queue<ss::SessionCommand>(ss::kSessionCommandCapacity);
        commands.emplace(std::move(command_tx));
        loop = spawn_abortable_serial(rt.serial_executor(),
                                      run_session_loop(&services.app(), state, std::move(session), std::nullopt,
                                                       std::move(command_rx), 1, tls::client()));
        sp::server::PositionOpened opened;
        opened.position_id = 41;
        opened.wallet_pubkey = "Wallet1";
        opened.mint = "MintX";
        opened.token_account = "TA1";
        inbound->try_send(opened);
        // Leaves the opening's event in the list, so tests count from the size they find: 1 in the
        // first round below, 4 in the second after three more updates.
        ASSERT_TRUE(wait_for(1));
    }
    void TearDown() override {
        // The abort comes before the queues are closed, so that a closed queue is not what ends
        // the loop.
        loop.abort();
        inbound.reset();
        commands.reset();
        // The loop has let go of the session once its sent queue ends.
        EXPECT_EQ(test::within(rt.executor(), sent->recv(asio::use_awaitable)), std::nullopt);
    }

    // Sent from the test's thread, or, as the connection's reader sends it, from the stream's own thread, where
    // a price update that finds the loop idle takes its step inside the send.
    void update(std::int64_t profit, std::uint64_t at, bool from_reader_thread = false,
                std::uint64_t position_id = 41) {
        sp::server::PnlUpdate u;
        u.position_id = position_id;
        u.profit_units = profit;
        u.proceeds_units = 7;
        u.server_time_ms = at;
        if (!from_reader_thread) {
            inbound->try_send(u);
            return;
        }
        std::promise<void> sent_there;
        // The lambda borrows this function's locals by reference, so the wait below must stay:
        // without it, u and sent_there could be gone before the posted send runs.
        asio::post(rt.serial_executor(), [&] {
            inbound->try_send(u);
            sent_there.set_value();
        });
        sent_there.get_future().wait();
    }
    bool wait_for(std::size_t n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, 10s, [&] { return events.size() >= n; });
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
    // Takes the lock like any other reader, so it must not be called while the test's own holder
    // has the state. at(41) throws if the record is missing.
    std::vector<std::int64_t> history() {
        return run_blocking(rt.executor(), [](SharedStatePtr s) -> Task<std::vector<std::int64_t>> {
            auto st = co_await s->lock();
            std::vector<std::int64_t> out;
            for (const auto& p : st->positions.at(41).pnl_history) out.push_back(p.profit_units);
            co_return out;
        }(state));
    }
};

std::string pnl_event(std::int64_t profit, std::uint64_t at) {
    return "pnl-update {\"market_cap_quote\":null,\"position_id\":41,\"proceeds_units\":7,\"profit_units\":" +
           std::to_string(profit) + ",\"server_time_ms\":" + std::to_string(at) + ",\"token_price_quote\":null}";
}

// Updates that find the state taken wait for it, in their order, and say nothing until they are applied; once
// the state is free again, updates go straight through. The same from the stream's own thread, where an update
// of no tracked position says nothing either.
TEST_F(PriceUpdates, WaitForAHeldStateInOrderAndGoStraightThroughAFreeOne) {
    for (const bool from_reader_thread : {false, true}) {
        SCOPED_TRACE(from_reader_thread ? "sent from the stream's thread" : "sent from another thread");
        const std::size_t before = seen().size();
        // Shifts the second round's profits so the rounds cannot be confused: -1, -2, -3 first,
        // then -11, -12, -13.
        const std::int64_t p = from_reader_thread ? -10 : 0;
        auto [release_tx, release_rx] = unbounded_queue<int>();
        std::promise<void> held;
        // What the coroutine needs comes in as parameters, not captures: parameters live in its
        // own frame, while captures would die with this temporary lambda before the coroutine
        // ends.
        spawn_detached(rt.executor(),
                       [](SharedStatePtr s, std::promise<void>& held, QueueReceiver<int> release) -> Task<void> {
                           auto st = co_await s->lock();
                           held.set_value();
                           co_await release.recv();
                       }(state, held, std::move(release_rx)));
        // Without this wait the updates could reach a state that is still free, and nothing would
        // be tested about waiting.
        held.get_future().wait();
        update(p - 1, 100, from_reader_thread);
        update(p - 2, 200, from_reader_thread);
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(seen().size(), before) << "an update spoke before its record was changed";
        release_tx.try_send(0);
        ASSERT_TRUE(wait_for(before + 2));
        // Position 99 is not tracked. An event for it would land between the second and third
        // expected ones and break the exact comparison.
        update(p - 9, 250, from_reader_thread, 99);
        update(p - 3, 300, from_reader_thread);
        ASSERT_TRUE(wait_for(before + 3));
        // Leaves time for a surplus event to show up, since wait_for returns as soon as the count
        // is reached.
        std::this_thread::sleep_for(20ms);
        const auto e = seen();
        EXPECT_EQ(std::vector<std::string>(e.begin() + static_cast<std::ptrdiff_t>(before), e.end()),
                  (std::vector<std::string>{pnl_event(p - 1, 100), pnl_event(p - 2, 200), pnl_event(p - 3, 300)}));
        // The history grows over both rounds, to 3 points and then 6, so only its last three are
        // compared.
        const auto h = history();
        ASSERT_GE(h.size(), 3u);
        EXPECT_EQ(std::vector<std::int64_t>(h.end() - 3, h.end()), (std::vector<std::int64_t>{p - 1, p - 2, p - 3}));
    }
}

}  // namespace
}  // namespace quindarex
