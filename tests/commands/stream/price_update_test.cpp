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
        ASSERT_TRUE(wait_for(1));
    }
    void TearDown() override {
        loop.abort();
        inbound.reset();
        commands.reset();
        // The loop has let go of the session once its sent queue ends.
        EXPECT_EQ(test::within(rt.executor(), sent->recv(asio::use_awaitable)), std::nullopt);
    }

    void update(std::int64_t profit, std::uint64_t at) {
        sp::server::PnlUpdate u;
        u.position_id = 41;
        u.profit_units = profit;
        u.proceeds_units = 7;
        u.server_time_ms = at;
        inbound->try_send(u);
    }
    bool wait_for(std::size_t n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, 10s, [&] { return events.size() >= n; });
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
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
// the state is free again, updates go straight through.
TEST_F(PriceUpdates, WaitForAHeldStateInOrderAndGoStraightThroughAFreeOne) {
    auto [release_tx, release_rx] = unbounded_queue<int>();
    std::promise<void> held;
    spawn_detached(rt.executor(),
                   [](SharedStatePtr s, std::promise<void>& held, QueueReceiver<int> release) -> Task<void> {
                       auto st = co_await s->lock();
                       held.set_value();
                       co_await release.recv();
                   }(state, held, std::move(release_rx)));
    held.get_future().wait();
    update(-1, 100);
    update(-2, 200);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(seen().size(), 1u) << "an update spoke before its record was changed";
    release_tx.try_send(0);
    ASSERT_TRUE(wait_for(3));
    update(-3, 300);
    ASSERT_TRUE(wait_for(4));
    const auto e = seen();
    EXPECT_EQ(std::vector<std::string>(e.begin() + 1, e.end()),
              (std::vector<std::string>{pnl_event(-1, 100), pnl_event(-2, 200), pnl_event(-3, 300)}));
    EXPECT_EQ(history(), (std::vector<std::int64_t>{-1, -2, -3}));
}

}  // namespace
}  // namespace quindarex
