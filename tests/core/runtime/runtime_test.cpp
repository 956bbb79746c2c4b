#include "core/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/runtime/abort.hpp"
#include "core/runtime/async_mutex.hpp"
#include "core/runtime/queue.hpp"
#include "core/secret/keypair.hpp"

namespace quindarex {
namespace {

using namespace std::chrono_literals;

TEST(AsyncMutex, WaitersAreServedFirstComeFirstServed) {
    Runtime rt(4);
    AsyncMutex m;
    std::mutex order_m;
    std::vector<int> order;
    run_blocking(rt.executor(), [&]() -> Task<void> {
        auto first = co_await m.lock();
        // Queue up waiters one by one so their arrival order is known.
        for (int i = 0; i < 5; ++i) {
            spawn_detached(rt.executor(),
                           [](AsyncMutex& m, std::mutex& order_m, std::vector<int>& order, int i) -> Task<void> {
                               auto g = co_await m.lock();
                               std::lock_guard lk(order_m);
                               order.push_back(i);
                           }(m, order_m, order, i));
            co_await sleep_for(5ms);
        }
        first.unlock();
        co_await sleep_for(100ms);
    }());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(AsyncMutex, GuardsCountersAcrossThreads) {
    Runtime rt(4);
    Locked<int> counter(0);
    std::atomic<int> done{0};
    for (int t = 0; t < 8; ++t) {
        spawn_detached(rt.executor(), [](Locked<int>& counter, std::atomic<int>& done) -> Task<void> {
            for (int i = 0; i < 200; ++i) {
                auto c = co_await counter.lock();
                int v = *c;
                *c = v + 1;
            }
            ++done;
        }(counter, done));
    }
    while (done < 8) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(counter.unsafe_unlocked(), 1600);
}

TEST(AbortHandle, AbortedTaskStopsAtItsNextWaitAndReleasesWhatItOwns) {
    Runtime rt(2);
    AsyncMutex m;
    std::atomic<bool> end_step_ran{false};
    std::atomic<bool> started{false};
    auto h = spawn_abortable(
        rt.executor(), [](AsyncMutex& m, std::atomic<bool>& started, std::atomic<bool>& end_step_ran) -> Task<void> {
            auto g = co_await m.lock();
            started = true;
            co_await sleep_for(10s);
            end_step_ran = true;
        }(m, started, end_step_ran));
    while (!started) std::this_thread::sleep_for(1ms);
    h.abort();
    EXPECT_TRUE(h.aborted());
    // The lock it held is free again.
    bool locked = run_blocking(rt.executor(), [&]() -> Task<bool> {
        auto g = co_await m.lock();
        co_return g.owns();
    }());
    EXPECT_TRUE(locked);
    EXPECT_FALSE(end_step_ran);
}

TEST(AbortHandle, AbortWhileWaitingForALockLeavesTheQueue) {
    Runtime rt(2);
    AsyncMutex m;
    std::atomic<bool> got{false};
    run_blocking(rt.executor(), [&]() -> Task<void> {
        auto g = co_await m.lock();
        auto h = spawn_abortable(rt.executor(), [](AsyncMutex& m, std::atomic<bool>& got) -> Task<void> {
            auto inner = co_await m.lock();
            got = true;
        }(m, got));
        co_await sleep_for(20ms);
        h.abort();
        co_await sleep_for(20ms);
    }());
    EXPECT_FALSE(got);
    EXPECT_TRUE(m.try_lock());
}

TEST(AbortHandle, ASerialTaskRunsOnTheExecutorItWasGivenAndStopsWhenAbortedFromElsewhere) {
    Runtime rt(2);
    // Both kinds of executor that run one step at a time: the serial thread's context and a strand.
    for (Executor one_at_a_time : {rt.serial_executor(), Executor(asio::make_strand(rt.executor()))}) {
        std::promise<bool> on_given;
        std::atomic<bool> end_step_ran{false};
        auto owned = std::make_shared<int>(0);
        auto h = spawn_abortable_serial(one_at_a_time,
                                        [](Executor given, std::promise<bool>& on_given,
                                           std::atomic<bool>& end_step_ran, std::shared_ptr<int>) -> Task<void> {
                                            Executor mine = co_await asio::this_coro::executor;
                                            on_given.set_value(mine == given);
                                            co_await sleep_for(10s);
                                            end_step_ran = true;
                                        }(one_at_a_time, on_given, end_step_ran, owned));
        EXPECT_TRUE(on_given.get_future().get());
        // From a thread of the shared runtime, as a disconnect does.
        run_blocking(rt.executor(), [](AbortHandle h) -> Task<void> {
            h.abort();
            co_return;
        }(h));
        EXPECT_TRUE(h.aborted());
        // A step on the same executor runs after the abort: the task has been woken and unwound by then.
        run_blocking(one_at_a_time, []() -> Task<void> { co_await sleep_for(20ms); }());
        EXPECT_FALSE(end_step_ran);
        EXPECT_EQ(owned.use_count(), 1);
    }
}

TEST(Queues, BoundedRefusesWhenFullAndClosesWithTheLastSender) {
    auto [tx, rx] = bounded_queue<int>(2);
    EXPECT_EQ(tx.try_send(1), SendStatus::Sent);
    EXPECT_EQ(tx.try_send(2), SendStatus::Sent);
    EXPECT_EQ(tx.try_send(3), SendStatus::Full);
    Runtime rt(2);
    auto first = run_blocking(rt.executor(), rx.recv(asio::use_awaitable));
    EXPECT_EQ(first, 1);
    {
        auto copy = tx;
        tx = QueueSender<int>();
        EXPECT_EQ(copy.try_send(4), SendStatus::Sent);
    }
    // Every sender is gone: the rest drains, then the queue answers closed.
    EXPECT_EQ(run_blocking(rt.executor(), rx.recv(asio::use_awaitable)), 2);
    EXPECT_EQ(run_blocking(rt.executor(), rx.recv(asio::use_awaitable)), 4);
    EXPECT_EQ(run_blocking(rt.executor(), rx.recv(asio::use_awaitable)), std::nullopt);
}

TEST(Queues, UnboundedWakesAWaitingReceiverAndRefusesAfterTheReceiverIsGone) {
    Runtime rt(2);
    auto [tx, rx] = unbounded_queue<std::string>();
    std::thread sender([tx = tx] {
        std::this_thread::sleep_for(20ms);
        for (int i = 0; i < 100; ++i) tx.try_send(std::to_string(i));
    });
    auto got = run_blocking(rt.executor(), [&rx = rx]() -> Task<int> {
        int n = 0;
        while (n < 100) {
            auto v = co_await rx.recv();
            if (!v) break;
            ++n;
        }
        co_return n;
    }());
    sender.join();
    EXPECT_EQ(got, 100);
    { auto gone = std::move(rx); }
    EXPECT_EQ(tx.try_send("late"), SendStatus::Closed);
}

// A receiver that waits on the serial thread takes each value inside its send; one elsewhere takes it there. Both
// get every value in order.
TEST(Queues, AnInSenderHandOffRunsAWaitingReceiverWithinTheSendWhereItsExecutorAllows) {
    struct Case {
        const char* name;
        bool receiver_on_serial;
    };
    for (const Case c : {Case{"receiver on the serial thread", true}, Case{"receiver on the shared threads", false}}) {
        SCOPED_TRACE(c.name);
        Runtime rt(2);
        auto [tx, rx] = unbounded_queue<int>(Handoff::in_sender);
        std::mutex m;
        std::vector<int> got;
        std::vector<std::thread::id> on;
        std::promise<void> done;
        spawn_detached(c.receiver_on_serial ? rt.serial_executor() : rt.executor(),
                       [](QueueReceiver<int> rx, std::mutex& m, std::vector<int>& got, std::vector<std::thread::id>& on,
                          std::promise<void>& done) -> Task<void> {
                           while (auto v = co_await rx.recv()) {
                               std::lock_guard lk(m);
                               got.push_back(*v);
                               on.push_back(std::this_thread::get_id());
                           }
                           done.set_value();
                       }(std::move(rx), m, got, on, done));
        std::this_thread::sleep_for(20ms);  // the receiver waits
        const auto taken_at_once = run_blocking(
            rt.serial_executor(), [](QueueSender<int> tx, std::mutex& m, std::vector<int>& got) -> Task<int> {
                int at_once = 0;
                for (int i = 1; i <= 50; ++i) {
                    tx.try_send(i);
                    std::lock_guard lk(m);
                    if (got.size() == static_cast<std::size_t>(i)) ++at_once;
                }
                co_return at_once;
            }(std::move(tx), m, got));
        done.get_future().wait();
        std::vector<int> expected(50);
        for (int i = 0; i < 50; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
        EXPECT_EQ(got, expected);
        if (c.receiver_on_serial) {
            EXPECT_EQ(taken_at_once, 50);
            // One thread runs the serial context.
            for (const auto& id : on) EXPECT_EQ(id, on.front());
        }
    }
}

// A consumer in place of the receiver: what waited goes first, then each value inside its send; one sent while it
// runs (from within it, or from other threads) comes after the current one, so nothing is lost or reordered, and
// the consumer is let go once the last sender is gone.
TEST(Queues, AConsumerTakesEveryValueInOrderInsideTheSendsAndIsDroppedWhenTheQueueCloses) {
    auto [tx, rx] = unbounded_queue<int>();
    tx.try_send(1);
    tx.try_send(2);
    std::vector<int> got;  // only the consumer touches it, one value at a time
    std::atomic<bool> inside{false};
    bool overlapped = false;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> consumer_alive = alive;
    QueueSender<int> again = tx;
    std::move(rx).forward_to([&, alive = std::move(alive)](int&& v) {
        if (inside.exchange(true)) overlapped = true;
        got.push_back(v);
        if (v == 3) again.try_send(30);  // from within: taken after this one returns
        inside = false;
    });
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    tx.try_send(3);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 30}));
    again = QueueSender<int>();

    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([tx = tx, t] {
            for (int i = 0; i < kEach; ++i) tx.try_send((t + 1) * 100000 + i);
        });
    }
    for (auto& th : senders) th.join();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(got.size(), 4u + kThreads * kEach);
    std::vector<int> next(kThreads, 0);
    for (std::size_t i = 4; i < got.size(); ++i) {
        const int t = got[i] / 100000 - 1;
        ASSERT_EQ(got[i] % 100000, next[static_cast<std::size_t>(t)]++) << "sender " << t << " out of order";
    }
    EXPECT_FALSE(consumer_alive.expired());
    tx = QueueSender<int>();
    EXPECT_TRUE(consumer_alive.expired());
}

// The receiver counts as waiting only while nothing is on its way to it: not while a value waits in the queue,
// and not between a send and the moment the receiver has taken the value.
TEST(Queues, TheReceiverCountsAsWaitingOnlyWithNothingOnItsWayToIt) {
    asio::io_context io;
    auto [tx, rx] = unbounded_queue<int>();
    EXPECT_FALSE(tx.receiver_waiting());  // not waiting yet
    std::vector<int> got;
    std::vector<bool> waiting_seen_inside;
    asio::co_spawn(
        io,
        [](QueueReceiver<int> rx, QueueSender<int> tx, std::vector<int>& got, std::vector<bool>& seen) -> Task<void> {
            for (int i = 0; i < 2; ++i) {
                auto v = co_await rx.recv();
                got.push_back(*v);
                seen.push_back(tx.receiver_waiting());
            }
        }(std::move(rx), tx, got, waiting_seen_inside),
        asio::detached);
    io.run_one();  // the receiver starts and waits
    EXPECT_TRUE(tx.receiver_waiting());
    tx.try_send(1);  // handed over; the receiver runs only when the context runs it
    EXPECT_FALSE(tx.receiver_waiting());
    io.poll();  // it takes the value and waits again
    EXPECT_TRUE(tx.receiver_waiting());
    tx.try_send(2);
    tx.try_send(3);  // waits in the queue behind the one handed over
    EXPECT_FALSE(tx.receiver_waiting());
    io.poll();  // it takes the second and ends
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    EXPECT_EQ(waiting_seen_inside, (std::vector<bool>{false, false}));
}

TEST(Keypair, SignsVerifiablyAndRejectsAMismatchedPublicHalf) {
    Keypair kp = Keypair::generate();
    std::uint8_t msg[] = {1, 2, 3};
    auto sig = kp.sign(msg);
    auto again = Keypair::from_bytes(std::span(kp.secret_bytes().data(), 64));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->pubkey(), kp.pubkey());
    EXPECT_EQ(again->sign(msg), sig);
    std::array<std::uint8_t, 64> bad{};
    std::copy(kp.secret_bytes().data(), kp.secret_bytes().data() + 64, bad.begin());
    bad[40] ^= 1;
    auto r = Keypair::from_bytes(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "signature error");
}

}  // namespace
}  // namespace quindarex
