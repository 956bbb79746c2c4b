/*
 * Exercises a session that tracks open positions, asks for an exit when a position's deadline
 * passes, and can sort incoming messages into lanes. No network is involved: the fixture holds the
 * far ends of the connection's queues, so a test feeds server messages through apply_message or
 * `inbound` and reads what the session sends from `sent`. Deadline timers send through that same
 * queue, so tests wait for them with a limit. The lane tests at the end need no session and push
 * messages through the router directly.
 */
#include <gtest/gtest.h>

#include <boost/asio/bind_executor.hpp>
#include <future>
#include <thread>

#include "sdk/stream/stream_session.hpp"
#include "tests/sdk/stream/fixture.hpp"

namespace quindarex::test {
namespace {

namespace sp = stream_protocol;
using namespace std::chrono_literals;
using quindarex_sdk::stream::SessionEvent;
using quindarex_sdk::stream::StreamSender;
using quindarex_sdk::stream::StreamSession;
using Clock = StreamSession::Clock;

// A stop loss above 0 is enough to meet the rule that one threshold must count, so a strategy
// built here is valid even with a deadline of 0.
sp::StrategyConfigMsg stop_loss(double pct) {
    sp::StrategyConfigMsg s;
    s.stop_loss_pct = pct;
    return s;
}

sp::server::PositionOpened opened(std::uint64_t id, std::string account) {
    sp::server::PositionOpened m;
    m.position_id = id;
    m.wallet_pubkey = "Wallet1";
    m.mint = "Mint" + std::to_string(id);
    m.token_account = std::move(account);
    m.tokens = 1000;
    return m;
}

// Without an account the session can match the close only by its id.
sp::server::PositionClosed closed(std::uint64_t id, std::optional<std::string> account = std::nullopt) {
    sp::server::PositionClosed m;
    m.position_id = id;
    m.token_account = std::move(account);
    m.reason = "tp";
    return m;
}

// The expected value for an exit asked for by a timer: comparing with it also checks that the two
// other fields stay unset.
sp::ClientMessage exit_for(const std::string& account) {
    return sp::client::RequestExitSignal{std::nullopt, account, std::nullopt};
}

// A session over an in-memory connection: what it sends lands in `sent`, what it reads comes from `inbound`.
struct SessionFixture : ::testing::Test {
    Runtime rt{2};
    std::optional<QueueReceiver<sp::ClientMessage>> sent;
    std::optional<QueueSender<sp::ServerMessage>> inbound;

    // Keeps the far ends of the two message queues in the fixture and lets the status sender go
    // with `c`. A second call in one test would replace both ends and so cut off the earlier
    // session.
    std::unique_ptr<StreamSession> make(std::uint64_t deadline, sp::StrategyConfigMsg strategy = stop_loss(5)) {
        InMemoryConnection c = in_memory_connection(rt.executor());
        sent.emplace(std::move(c.sent));
        inbound.emplace(std::move(c.inbound));
        return StreamSession::from_connection_with_strategy(std::move(c.connection), std::move(strategy), deadline);
    }
    // A timeout adds a test failure and then gives nullopt, the same value as a queue that has
    // ended.
    std::optional<sp::ClientMessage> next_sent(std::chrono::milliseconds limit = 5s) {
        return within(rt.executor(), sent->recv(asio::use_awaitable), limit);
    }
};

TEST_F(SessionFixture, ADeadlineRequestsTheExitOfTheTokenAccountOnce) {
    auto s = make(1);
    auto ev = s->apply_message(opened(1, "TA1"));
    EXPECT_EQ(ev.kind, SessionEvent::Kind::PositionOpened);
    ASSERT_TRUE(ev.handle.has_value());
    EXPECT_EQ(ev.handle->token_account, "TA1");
    EXPECT_TRUE(s->has_deadline_timer("TA1"));
    // Read after the timer was armed, so the measured wait can fall a little short of one second;
    // hence the 900 ms bound below.
    auto started = Clock::now();
    EXPECT_EQ(next_sent(), exit_for("TA1"));
    EXPECT_GE(Clock::now() - started, 900ms);
    // The fired timer does not come back; the position stays tracked until it closes.
    EXPECT_EQ(sent->try_recv(), std::nullopt);
    EXPECT_EQ(s->positions().size(), 1u);
}

TEST_F(SessionFixture, ClosingAPositionCancelsItsTimer) {
    auto s = make(1);
    s->apply_message(opened(1, "TA1"));
    s->apply_message(opened(2, "TA2"));
    // This close carries only the id, so the session has to find TA1 in its own record before it
    // can cancel the timer, which is looked up by account.
    auto ev = s->apply_message(closed(1));
    EXPECT_EQ(ev.kind, SessionEvent::Kind::PositionClosed);
    ASSERT_TRUE(ev.handle.has_value());
    EXPECT_FALSE(s->has_deadline_timer("TA1"));
    // TA1's timer would have fired first.
    EXPECT_EQ(next_sent(), exit_for("TA2"));
    EXPECT_EQ(sent->try_recv(), std::nullopt);
}

TEST_F(SessionFixture, AnIdOpenedAgainOnAnotherAccountLeavesTheOldAccountClosedForItsTimer) {
    auto s = make(1);
    s->apply_message(opened(1, "TA1"));
    // Replaces the record of id 1, so one position remains while two timers run.
    s->apply_message(opened(1, "TA2"));
    EXPECT_EQ(s->positions().size(), 1u);
    // TA1's timer is still armed, but when it wakes its account is no longer open: only TA2 is asked for.
    EXPECT_EQ(next_sent(), exit_for("TA2"));
    // The two timers were armed moments apart, so an exit for TA1 would show up within this pause.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sent->try_recv(), std::nullopt);
}

TEST_F(SessionFixture, DroppingTheSessionStopsEveryTimerBeforeItSends) {
    auto s = make(1);
    for (int i = 1; i <= 3; ++i) s->apply_message(opened(i, "TA" + std::to_string(i)));
    // The timers must be aborted here, since each holds a sender that keeps the queue open.
    // Otherwise the receive below would bring an exit after about a second instead of the end of
    // the queue.
    s.reset();
    // The queue ends once the aborted timers have released their senders: none of them sent anything.
    auto started = Clock::now();
    EXPECT_EQ(within(rt.executor(), sent->recv(asio::use_awaitable)), std::nullopt);
    EXPECT_LT(Clock::now() - started, 900ms);
}

TEST_F(SessionFixture, AStrategyUpdateReArmsTheTimersFromWhenThePositionOpened) {
    // Declared before the session, whose clock refers to it, so it is still alive when the session
    // is destroyed. Moving it ages a position by 40 s without waiting.
    Clock::time_point fake_now = Clock::now();
    auto s = make(0);
    s->set_clock([&] { return fake_now; });
    s->apply_message(opened(1, "TA1"));
    EXPECT_FALSE(s->has_deadline_timer("TA1"));
    fake_now += 40s;
    s->apply_message(opened(2, "TA2"));

    // The strategy message has to be queued before any exit that re-arming causes. For TA1 the
    // remaining time is 30 - 40 = -10 s, so its exit follows at once; TA2 opened just now on this
    // clock and has the full 30 s.
    ASSERT_TRUE(s->update_strategy_with_deadline(stop_loss(7), 30).ok());
    EXPECT_EQ(next_sent(), sp::ClientMessage(sp::client::UpdateStrategy{stop_loss(7)}));
    // Opened 40 s ago with a 30 s deadline: due at once; the other one got a timer.
    EXPECT_EQ(next_sent(), exit_for("TA1"));
    EXPECT_FALSE(s->has_deadline_timer("TA1"));
    EXPECT_TRUE(s->has_deadline_timer("TA2"));
    EXPECT_EQ(s->deadline_timeout_sec(), 30u);

    // Without a deadline the update keeps the session's own and re-arms from the opening again.
    ASSERT_TRUE(s->update_strategy(stop_loss(8)).ok());
    EXPECT_EQ(next_sent(), sp::ClientMessage(sp::client::UpdateStrategy{stop_loss(8)}));
    // No close has arrived, so TA1 is still tracked; re-arming finds it overdue again and asks a
    // second time.
    EXPECT_EQ(next_sent(), exit_for("TA1"));
    EXPECT_TRUE(s->has_deadline_timer("TA2"));
    EXPECT_EQ(s->deadline_timeout_sec(), 30u);
}

TEST_F(SessionFixture, ADeadlineBeyondTheClocksRangeArmsNothing) {
    // A count of seconds this large does not fit the clock, so no timer is armed, instead of the
    // sum wrapping round to a time already past.
    auto s = make(std::numeric_limits<std::uint64_t>::max());
    s->apply_message(opened(1, "TA1"));
    EXPECT_FALSE(s->has_deadline_timer("TA1"));
    ASSERT_TRUE(s->update_strategy_with_deadline(stop_loss(5), std::numeric_limits<std::uint64_t>::max()).ok());
    EXPECT_TRUE(std::holds_alternative<sp::client::UpdateStrategy>(next_sent().value()));
    EXPECT_EQ(sent->try_recv(), std::nullopt);

    Clock::time_point t = Clock::now();
    EXPECT_EQ(quindarex_sdk::stream::deadline_remaining(t, t, std::numeric_limits<std::uint64_t>::max()), std::nullopt);
    EXPECT_EQ(quindarex_sdk::stream::deadline_remaining(t, t, 30), std::optional<Clock::duration>(30s));
    // An overdue deadline gives a negative duration, not nullopt: a negative value means due at
    // once, nullopt means there is nothing to arm.
    EXPECT_EQ(quindarex_sdk::stream::deadline_remaining(t, t + 40s, 30), std::optional<Clock::duration>(-10s));
    // The deadline is small here, but the opening time is already the clock's maximum, so adding 1
    // s would overflow.
    EXPECT_EQ(quindarex_sdk::stream::deadline_remaining(Clock::time_point::max(), t, 1), std::nullopt);
}

TEST_F(SessionFixture, ARejectedStrategyChangesNothingAndSendsNothing) {
    auto s = make(0);
    // All thresholds are 0 and so is the session's own deadline, so nothing is left that could
    // count.
    auto r = s->update_strategy({});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(),
              "protocol error: at least one of strategy.target_profit_pct, strategy.stop_loss_pct, "
              "strategy.trailing_stop_pct, or deadline_timeout_sec must be > 0");
    EXPECT_EQ(s->strategy(), stop_loss(5));
    EXPECT_EQ(sent->try_recv(), std::nullopt);
    // Dropping the receiver closes the queue. The session still has its old strategy afterwards,
    // so a new one is kept only if it could be sent.
    sent.reset();
    EXPECT_EQ(s->update_strategy(stop_loss(9)).error(), "send queue is closed");
    EXPECT_EQ(s->strategy(), stop_loss(5));
}

TEST_F(SessionFixture, MessagesAreMatchedToTheirPositions) {
    auto s = make(0);
    auto with_context = opened(1, "TA1");
    with_context.market_context = sp::MarketContextMsg{};
    with_context.market_context->market_type = sp::MarketTypeMsg::MeteoraDammV2;
    EXPECT_EQ(s->apply_message(with_context).handle->market_type, "meteoradammv2");
    EXPECT_EQ(s->apply_message(opened(2, "TA2")).handle->market_type, std::nullopt);

    sp::server::PnlUpdate pnl;
    pnl.position_id = 2;
    auto ev = s->apply_message(pnl);
    EXPECT_EQ(ev.kind, SessionEvent::Kind::PnlUpdate);
    EXPECT_EQ(ev.tracked_id, 2u);
    // Price and market messages carry the id alone, not a copy of the record.
    EXPECT_FALSE(ev.handle.has_value());
    pnl.position_id = 99;
    // An id that is not tracked still yields an event, only without a tracked id.
    EXPECT_FALSE(s->apply_message(pnl).tracked_id.has_value());
    sp::server::LiquiditySnapshot liquidity;
    liquidity.position_id = 1;
    sp::server::TradeTick tick;
    tick.position_id = 99;
    EXPECT_EQ(s->apply_message(liquidity).tracked_id, 1u);
    EXPECT_EQ(s->apply_message(tick).tracked_id, std::nullopt);

    sp::server::ExitSignalWithTx exit;
    exit.position_id = 77;
    // Id 77 is unknown and no account is given, so nothing matches. Once the account is set, TA1
    // leads to position 1 although the message still says 77.
    EXPECT_FALSE(s->apply_message(exit).handle.has_value());
    exit.token_account = "TA1";
    ev = s->apply_message(exit);
    EXPECT_EQ(ev.kind, SessionEvent::Kind::ExitSignal);
    EXPECT_EQ(ev.handle->position_id, 1u);
    EXPECT_EQ(ev.tracked_id, 1u);

    EXPECT_EQ(s->apply_message(sp::server::Pong{}).kind, SessionEvent::Kind::Message);

    // Unknown id, known token account: that position is the one removed.
    ev = s->apply_message(closed(55, "TA2"));
    ASSERT_TRUE(ev.handle.has_value());
    EXPECT_EQ(ev.handle->position_id, 2u);
    ev = s->apply_message(closed(56, "nowhere"));
    EXPECT_FALSE(ev.handle.has_value());
    EXPECT_EQ(s->positions().size(), 1u);
}

TEST_F(SessionFixture, NextEventAppliesEachMessageAndEndsWithTheConnection) {
    auto s = make(0);
    s->enable_lanes(64);
    EXPECT_FALSE(s->take_status_receiver().has_value());
    sp::server::PnlUpdate pnl;
    pnl.position_id = 1;
    // Both messages are queued before the sender is dropped, and neither may be lost: the end
    // shows only on the third read. The update's tracked id of 1 depends on the opening having
    // been applied first.
    inbound->try_send(opened(1, "TA1"));
    inbound->try_send(pnl);
    inbound.reset();
    auto first = within(rt.executor(), s->next_event());
    auto second = within(rt.executor(), s->next_event());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->kind, SessionEvent::Kind::PositionOpened);
    EXPECT_EQ(second->kind, SessionEvent::Kind::PnlUpdate);
    EXPECT_EQ(second->tracked_id, 1u);
    EXPECT_EQ(within(rt.executor(), s->next_event()), std::nullopt);
}

TEST(StreamLanes, ThePriorityLaneIsServedFirstAndFullBoundedLanesDropAndCount) {
    Runtime rt(1);
    auto inbound = unbounded_queue<sp::ServerMessage>();
    for (std::uint64_t id = 1; id <= 3; ++id) {
        sp::server::PnlUpdate p;
        p.position_id = id;
        inbound.first.try_send(p);
        sp::server::TradeTick t;
        t.position_id = id;
        inbound.first.try_send(t);
    }
    sp::server::LiquiditySnapshot l;
    l.position_id = 9;
    inbound.first.try_send(l);
    // Sent last, yet expected first below. The sender is then dropped so that next() ends with
    // nullopt after the fifth message; otherwise the loop would run into its time limit.
    inbound.first.try_send(sp::server::Pong{});
    { auto done = std::move(inbound.first); }
    auto [senders, lanes] = quindarex_sdk::stream::make_lanes(StreamSender(), 2);
    // The messages already queued are routed before this returns, which the counts below rely on.
    std::move(inbound.second).forward_to(quindarex_sdk::stream::lane_router(std::move(senders)));
    // Each bounded lane holds 2 and drops the newcomer when full. Of three pnl updates the third
    // is lost; the market lane keeps trades 1 and 2 and loses trade 3 and the liquidity snapshot.
    // With the Pong, 8 messages sent less 3 dropped leave 5.
    EXPECT_EQ(lanes.waiting(), 5u);
    EXPECT_EQ(lanes.drops().pnl.load(), 1u);
    EXPECT_EQ(lanes.drops().market.load(), 2u);
    std::vector<sp::ServerMessage> order;
    while (auto m = within(rt.executor(), lanes.next())) order.push_back(std::move(*m));
    ASSERT_EQ(order.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<sp::server::Pong>(order[0]));
    EXPECT_EQ(std::get<sp::server::PnlUpdate>(order[1]).position_id, 1u);
    EXPECT_EQ(std::get<sp::server::PnlUpdate>(order[2]).position_id, 2u);
    EXPECT_EQ(std::get<sp::server::TradeTick>(order[3]).position_id, 1u);
    EXPECT_EQ(std::get<sp::server::TradeTick>(order[4]).position_id, 2u);
}

// While the lanes' wait is armed, the router offers each message to the direct taker first: one it takes
// passes no lane and leaves the wait armed; one it declines takes its lane intact and completes the wait. With no
// wait armed, or once the lanes are gone, nothing is offered.
TEST(StreamLanes, ADirectTakerIsOfferedWhatTheArmedWaitWouldBringAndNothingElse) {
    Runtime rt(1);
    auto inbound = unbounded_queue<sp::ServerMessage>();
    auto [senders, made] = quindarex_sdk::stream::make_lanes(StreamSender(), 4);
    // Held by pointer so that the test can destroy the lanes while the inbound queue and its
    // router live on.
    auto lanes = std::make_unique<quindarex_sdk::stream::StreamLanes>(std::move(made));
    std::move(inbound.second).forward_to(quindarex_sdk::stream::lane_router(std::move(senders)));
    std::vector<std::uint64_t> taken;
    // Returning true consumes the message; returning false must leave it unchanged, because it
    // then goes into its lane.
    lanes->offer_directly([&taken](sp::ServerMessage& m) {
        const auto* p = std::get_if<sp::server::PnlUpdate>(&m);
        if (!p) return false;
        taken.push_back(p->position_id);
        return true;
    });
    auto pnl = [](std::uint64_t id) {
        sp::server::PnlUpdate p;
        p.position_id = id;
        return p;
    };

    inbound.first.try_send(pnl(1));
    EXPECT_TRUE(taken.empty()) << "offered while no wait was armed";
    EXPECT_EQ(lanes->waiting(), 1u);
    // Empties the lane, so that message 1 cannot complete the wait armed next.
    ASSERT_TRUE(within(rt.executor(), lanes->next()));

    std::promise<std::optional<char>> woke;
    lanes->wait_token(asio::bind_executor(
        rt.executor(), [&woke](boost::system::error_code, std::optional<char> t) { woke.set_value(t); }));
    auto token = woke.get_future();
    inbound.first.try_send(pnl(2));
    inbound.first.try_send(pnl(3));
    // The taker runs inside try_send on this thread, so `taken` can be read at once and without a
    // lock.
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(lanes->waiting(), 0u);
    EXPECT_EQ(token.wait_for(50ms), std::future_status::timeout) << "a taken message woke the wait";

    sp::server::Error e;
    e.code = "E1";
    e.message = "declined";
    inbound.first.try_send(e);
    ASSERT_EQ(token.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(token.get(), std::optional<char>('m'));
    // The wait delivers only a token; the message itself is still in its lane and is fetched
    // separately.
    auto declined = lanes->take();
    ASSERT_TRUE(declined && std::holds_alternative<sp::server::Error>(*declined));
    EXPECT_EQ(std::get<sp::server::Error>(*declined).message, "declined");

    lanes.reset();
    // The inbound queue is still open, so sending succeeds although no lane is left to receive the
    // message.
    EXPECT_EQ(inbound.first.try_send(pnl(4)), SendStatus::Sent);
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{2, 3})) << "offered after the lanes were gone";
}

}  // namespace
}  // namespace quindarex::test
