/*
 * Checks the sending side of a stream and the handle that owns it. A sender only puts messages in
 * a queue, so its calls do not wait, and they fail when the receiving end is gone. Destroying a
 * handle closes its outgoing and command queues, which lets the session task finish by itself,
 * while the abort handle stops the task at its wait. The remaining tests cover the strategy
 * builder and the choice of a quote asset from a market context.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "core/runtime/queue.hpp"
#include "core/runtime/runtime.hpp"
#include "sdk/stream/quote_asset.hpp"
#include "sdk/stream/strategy_config_builder.hpp"
#include "sdk/stream/stream_handle.hpp"
#include "stream_protocol/client_message.hpp"

namespace quindarex_sdk::stream {
namespace {

namespace sp = quindarex::stream_protocol;

TEST(StreamSender, QueuesEachMessageInOrderWithoutWaiting) {
    auto [tx, rx] = quindarex::unbounded_queue<sp::ClientMessage>();
    StreamSender sender(std::move(tx));
    ASSERT_TRUE(sender.update_wallets({"A", "B"}).ok());
    ASSERT_TRUE(sender.update_watch_wallets({sp::WatchWalletEntryMsg{"P", std::nullopt}}).ok());
    ASSERT_TRUE(sender.update_position_strategy(7, StrategyConfigBuilder().stop_loss_pct(5).build()).ok());
    ASSERT_TRUE(sender.request_exit_signal_by_id(42, std::nullopt).ok());
    ASSERT_TRUE(sender.request_exit_signal_by_id(43, 300).ok());
    // The messages are already queued when the calls return, so try_recv finds all five and no
    // runtime is needed.
    std::vector<std::string> texts;
    while (auto m = rx.try_recv()) texts.push_back(sp::encode_client_message(*m));
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], R"({"type":"update_wallets","wallet_pubkeys":["A","B"]})");
    EXPECT_EQ(texts[1], R"({"type":"update_watch_wallets","watch_wallets":[{"pubkey":"P"}]})");
    // The empty list of take-profit levels is left out of the text, while numbers and flags are
    // written even at their defaults.
    EXPECT_EQ(texts[2],
              R"({"type":"update_position_strategy","position_id":7,"strategy":{"target_profit_pct":0.0,)"
              R"("stop_loss_pct":5.0,"trailing_stop_pct":0.0,"sell_on_graduation":false,"liquidity_guard":false,)"
              R"("breakeven_trail_pct":0.0}})");
    // Without a slippage the key is left out, not written as null.
    EXPECT_EQ(texts[3], R"({"type":"request_exit_signal","position_id":42})");
    EXPECT_EQ(texts[4], R"({"type":"request_exit_signal","position_id":43,"slippage_bps":300})");
}

TEST(StreamSender, ClosedQueueIsTheOnlyFailure) {
    auto [tx, rx] = quindarex::unbounded_queue<sp::ClientMessage>();
    // Takes a copy of `tx`, so the queue still has live senders and the failure below comes from
    // the lost receiver alone.
    StreamSender sender(tx);
    { auto gone = std::move(rx); }
    auto r = sender.update_wallets({"A"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "send queue is closed");
    EXPECT_EQ(sender.request_exit_signal_by_id(1, std::nullopt).error(), "send queue is closed");
    // A default-built sender gives the same error as one whose queue has closed, so callers need
    // no separate check for it.
    EXPECT_EQ(StreamSender().update_watch_wallets({}).error(), "send queue is closed");
}

TEST(StreamHandle, DroppingTheHandleClosesItsQueues) {
    auto [out_tx, out_rx] = quindarex::unbounded_queue<sp::ClientMessage>();
    auto [cmd_tx, cmd_rx] = quindarex::bounded_queue<SessionCommand>(kSessionCommandCapacity);
    {
        // After the moves the handle owns the only sender of each queue, so the end of this scope
        // closes both.
        StreamHandle h{StreamSender(std::move(out_tx)), quindarex::AbortHandle{}, std::move(cmd_tx)};
        ASSERT_TRUE(h.sender.update_wallets({}).ok());
        EXPECT_EQ(h.command_tx.try_send(UpdateStrategy{{}, 120}), quindarex::SendStatus::Sent);
    }
    // Closing does not discard what was queued: the message and the command sent before the drop
    // can still be read.
    EXPECT_TRUE(out_rx.try_recv().has_value());
    auto cmd = cmd_rx.try_recv();
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(std::get<UpdateStrategy>(*cmd).deadline_timeout_sec, std::optional<std::uint64_t>(120));
    // Both queues closed and drained: a receiver now gets its end-of-queue answer at once.
    quindarex::Runtime rt(1);
    EXPECT_FALSE(quindarex::run_blocking(rt.executor(), out_rx.recv(quindarex::asio::use_awaitable)).has_value());
    EXPECT_FALSE(quindarex::run_blocking(rt.executor(), cmd_rx.recv(quindarex::asio::use_awaitable)).has_value());
}

// Stands in for the session task: counts the commands it reads and tells how it ended.
struct SessionEnd {
    std::promise<int> read_all;  // the queue closed after this many commands
    std::promise<void> unwound;  // the task's frame was released, whichever way it ended
};

// Reports from its destructor, so it fires on a normal end and also when an abort ends the task at
// its wait, where no later statement of the body runs.
struct Unwinds {
    std::promise<void>& p;
    ~Unwinds() { p.set_value(); }
};

// Both parameters live in the coroutine's frame, and `end` keeps the promises alive while the
// guard refers to one of them. Parameters are destroyed after the locals, so `rx` has to be moved
// into a local for the queue to close before the guard reports.
quindarex::Task<void> fake_session(quindarex::QueueReceiver<SessionCommand> rx, std::shared_ptr<SessionEnd> end) {
    Unwinds guard{end->unwound};
    // Released before the guard reports, so the report comes after the queue's receiving end is gone.
    auto commands = std::move(rx);
    int n = 0;
    while (auto cmd = co_await commands.recv()) ++n;
    end->read_all.set_value(n);
}

TEST(StreamHandle, DroppingDoesNotAbortTheTaskButAbortingDoes) {
    quindarex::Runtime rt(1);
    using namespace std::chrono_literals;
    {
        auto [cmd_tx, cmd_rx] = quindarex::bounded_queue<SessionCommand>(kSessionCommandCapacity);
        auto end = std::make_shared<SessionEnd>();
        auto done = end->read_all.get_future();
        auto gone = end->unwound.get_future();
        {
            auto [out_tx, out_rx] = quindarex::unbounded_queue<sp::ClientMessage>();
            StreamHandle h{StreamSender(std::move(out_tx)),
                           quindarex::spawn_abortable(rt.executor(), fake_session(std::move(cmd_rx), end)),
                           std::move(cmd_tx)};
            // Queued before the handle goes, so the task has to read this one command before it
            // sees the closed queue, and its count must be 1.
            ASSERT_EQ(h.command_tx.try_send(UpdateStrategy{{}, 1}), quindarex::SendStatus::Sent);
        }
        // The task runs on to its own end once its command queue has closed.
        ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(done.get(), 1);
        EXPECT_EQ(gone.wait_for(10s), std::future_status::ready);
    }
    {
        auto [cmd_tx, cmd_rx] = quindarex::bounded_queue<SessionCommand>(kSessionCommandCapacity);
        // The test keeps its own share of the promises. If the task held the last one, its end
        // would destroy the unset read_all and make `done` ready with a broken promise, and the
        // timeout expected below would not hold.
        auto end = std::make_shared<SessionEnd>();
        auto done = end->read_all.get_future();
        auto gone = end->unwound.get_future();
        StreamHandle h{StreamSender(), quindarex::spawn_abortable(rt.executor(), fake_session(std::move(cmd_rx), end)),
                       std::move(cmd_tx)};
        h.abort_handle.abort();
        ASSERT_EQ(gone.wait_for(10s), std::future_status::ready);
        // Stopped at its wait: the steps behind it never ran, and its receiving end is released.
        EXPECT_EQ(done.wait_for(0s), std::future_status::timeout);
        // The handle still holds its sender, so Closed can only come from the receiving end that
        // the abort released.
        EXPECT_EQ(h.command_tx.try_send(UpdateStrategy{}), quindarex::SendStatus::Closed);
    }
}

TEST(StrategyConfigBuilder, DefaultsAndSetters) {
    auto empty = StrategyConfigBuilder().build();
    EXPECT_TRUE(empty.take_profit_levels.empty());
    EXPECT_EQ(empty.breakeven_trail_pct, 0.0);
    EXPECT_FALSE(empty.liquidity_guard);
    // The second call to take_profit_levels replaces {1, 2, 3} instead of adding to it. The
    // expected value lists the members in the order of their declaration, with the levels ahead of
    // liquidity_guard, not in the order of the setter calls.
    auto full = StrategyConfigBuilder()
                    .target_profit_pct(25)
                    .stop_loss_pct(5)
                    .trailing_stop_pct(3)
                    .sell_on_graduation(true)
                    .liquidity_guard(true)
                    .breakeven_trail_pct(20)
                    .take_profit_levels({{1, 2, 3}})
                    .take_profit_levels({{4, 5, 6}, {7, 8, 9}})
                    .build();
    EXPECT_EQ(full, (sp::StrategyConfigMsg{25, 5, 3, true, {{4, 5, 6}, {7, 8, 9}}, true, 20}));
}

TEST(DeriveQuoteAsset, FirstPresentRecordDecides) {
    const std::string usd1 = "USD1ttGY1N17NEEHLmELoaybftRBUSErhqYiQzvEmuB";
    const std::string usdc = "USDCoctVLVnvTXBEuP9s8hntucdJokbo17RwHuNXemT";
    // Fills an otherwise empty context, so each case holds just the records its setter adds.
    auto with = [](auto setter) {
        sp::MarketContextMsg c;
        setter(c);
        return std::optional<sp::MarketContextMsg>(c);
    };
    // SOL is the default, both without a context and with one that has no records.
    EXPECT_EQ(derive_quote_asset(std::nullopt), "SOL");
    EXPECT_EQ(derive_quote_asset(with([](auto&) {})), "SOL");
    EXPECT_EQ(derive_quote_asset(with([&](auto& c) {
                  c.meteora_dbc = sp::MeteoraDbcContextMsg{"p", "c", usd1};
              })),
              "USD1");
    EXPECT_EQ(derive_quote_asset(with([&](auto& c) {
                  // The usdc mint gives the same answer, USD1, as the usd1 mint does.
                  c.raydium_launchpad = sp::RaydiumLaunchpadContextMsg{"p", "c", "pl", usdc, "u"};
              })),
              "USD1");
    EXPECT_EQ(derive_quote_asset(with([&](auto& c) {
                  c.raydium_cpmm = sp::RaydiumCpmmContextMsg{"p", "c", usd1, "u"};
              })),
              "USD1");
    // The first record present decides even when a later one trades against a stable mint.
    EXPECT_EQ(derive_quote_asset(with([&](auto& c) {
                  c.meteora_dbc = sp::MeteoraDbcContextMsg{"p", "c", "So11111111111111111111111111111111111111112"};
                  c.raydium_cpmm = sp::RaydiumCpmmContextMsg{"p", "c", usd1, "u"};
              })),
              "SOL");
    EXPECT_EQ(derive_quote_asset(with([&](auto& c) {
                  // The added space makes the mint unequal, so the comparison is exact and does
                  // not trim.
                  c.meteora_dbc = sp::MeteoraDbcContextMsg{"p", "c", usd1 + " "};
              })),
              "SOL");
    // Venues without a quote mint do not count.
    EXPECT_EQ(derive_quote_asset(with([&](auto& c) {
                  // The market type names raydium_cpmm, but that record is absent, so the type
                  // alone decides nothing. The mints in pumpswap are passed over although both are
                  // usd1.
                  c.market_type = sp::MarketTypeMsg::RaydiumCpmm;
                  c.pumpswap = sp::PumpSwapContextMsg{usd1, usd1};
              })),
              "SOL");
}

}  // namespace
}  // namespace quindarex_sdk::stream
