#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// How the session task is brought to its end.
enum class End {
    WorkerEnded,                 // the connection's queues close
    HandleDropped,               // the stored handle is dropped without an abort: the command queue closes
    HandleReplacedWithoutAbort,  // the same, while another connection's handle takes its place
    Aborted,                     // as disconnecting or locking the wallets do
};

// One session task over an in-memory connection, with the handle that connect_stream stores for it.
class SessionEnd : public ::testing::Test {
protected:
    Runtime rt{2};
    std::mutex m;
    std::vector<std::string> events;
    platform::HeadlessServices services{[this](std::string_view name, const std::string&) {
        std::lock_guard<std::mutex> l(m);
        events.emplace_back(name);
    }};
    SharedStatePtr state = make_shared_state(AppConfig{});
    std::optional<QueueReceiver<sp::ClientMessage>> sent;  // ends once the session and its handle are gone
    std::optional<QueueSender<sp::ServerMessage>> inbound;
    std::optional<QueueSender<ss::StreamConnectionStatus>> status;
    // The other connection's queues, for the replaced handle.
    std::optional<QueueReceiver<sp::ClientMessage>> other_sent;
    std::optional<QueueReceiver<ss::SessionCommand>> other_commands;

    void with_state(std::function<void(AppState&)> f) {
        run_blocking(rt.executor(), [](SharedStatePtr s, std::function<void(AppState&)> f) -> Task<void> {
            auto st = co_await s->lock();
            f(*st);
        }(state, std::move(f)));
    }

    void start(std::uint64_t session_id, bool lanes = true) {
        test::InMemoryConnection c = test::in_memory_connection(rt.executor());
        sent.emplace(std::move(c.sent));
        inbound.emplace(std::move(c.inbound));
        status.emplace(std::move(c.status));
        std::shared_ptr<ss::StreamSession> session =
            ss::StreamSession::from_connection_with_strategy(std::move(c.connection), sp::StrategyConfigMsg{}, 0);
        ss::StreamSender sender = session->sender();
        auto status_rx = session->take_status_receiver();
        if (lanes) session->enable_lanes(64);
        auto [command_tx, command_rx] = bounded_queue<ss::SessionCommand>(ss::kSessionCommandCapacity);
        AbortHandle abort =
            spawn_abortable(asio::make_strand(rt.executor()),
                            run_session_loop(&services.app(), state, std::move(session), std::move(status_rx),
                                             std::move(command_rx), session_id, tls::client()));
        ss::StreamHandle handle{std::move(sender), abort, std::move(command_tx), session_id};
        with_state([&](AppState& s) { s.stream_handle.emplace(std::move(handle)); });
    }

    void end(End how) {
        switch (how) {
            case End::WorkerEnded:
                inbound.reset();
                status.reset();
                break;
            case End::HandleDropped:
                with_state([](AppState& s) { s.stream_handle.reset(); });
                break;
            case End::HandleReplacedWithoutAbort: {
                auto out = unbounded_queue<sp::ClientMessage>();
                auto cmd = bounded_queue<ss::SessionCommand>(ss::kSessionCommandCapacity);
                other_sent.emplace(std::move(out.second));
                other_commands.emplace(std::move(cmd.second));
                ss::StreamHandle newer{ss::StreamSender(std::move(out.first)), AbortHandle(), std::move(cmd.first), 99};
                with_state([&](AppState& s) { s.stream_handle = std::move(newer); });
                break;
            }
            case End::Aborted:
                with_state([](AppState& s) {
                    auto h = std::move(s.stream_handle);
                    s.stream_handle.reset();
                    h->abort_handle.abort();
                });
                break;
        }
    }

    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
};

TEST_F(SessionEnd, OnlyASessionThatEndsByItselfTellsTheInterfaceAndClearsOnlyItsOwnHandle) {
    struct Case {
        const char* what;
        End how;
        std::vector<std::string> events;
        std::optional<std::uint64_t> handle_left;
    };
    const std::vector<Case> cases = {
        {"worker ended", End::WorkerEnded, {"stream-disconnected"}, std::nullopt},
        {"handle dropped", End::HandleDropped, {"stream-disconnected"}, std::nullopt},
        {"handle replaced without an abort", End::HandleReplacedWithoutAbort, {}, 99},
        {"aborted", End::Aborted, {}, std::nullopt},
    };
    std::uint64_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        with_state([](AppState& s) { s.stream_handle.reset(); });
        {
            std::lock_guard<std::mutex> l(m);
            events.clear();
        }
        start(++id);
        end(c.how);
        // The session's queue ends once the task has finished and let go of the session: its end steps are done.
        EXPECT_EQ(test::within(rt.executor(), sent->recv(asio::use_awaitable)), std::nullopt);
        inbound.reset();
        status.reset();
        EXPECT_EQ(seen(), c.events);
        std::optional<std::uint64_t> left;
        with_state([&](AppState& s) {
            if (s.stream_handle) left = s.stream_handle->session_id;
        });
        EXPECT_EQ(left, c.handle_left);
    }
}

// The loop waits for events through the session's lanes: a session handed over without them ends the task at
// once, as a dropped stream does, instead of leaving it waiting for events that can never come.
TEST_F(SessionEnd, ASessionWithoutItsLanesEndsAtOnceAndSaysTheStreamIsGone) {
    start(1, /*lanes=*/false);
    // The task may end before its handle is stored, and then leaves it: only the event shows the end.
    for (int i = 0; i < 500 && seen().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(seen(), std::vector<std::string>{"stream-disconnected"});
    with_state([](AppState& s) { s.stream_handle.reset(); });
    // Its queue ends once the handle is gone: the task has let go of the session too.
    EXPECT_EQ(test::within(rt.executor(), sent->recv(asio::use_awaitable)), std::nullopt);
}

}  // namespace
}  // namespace quindarex
