/*
 * Runs blocking calls through on_own_thread and awaits their answers from tasks on a runtime. The
 * tests check that the runtime's worker stays usable meanwhile, that the call has finished when
 * the await ends, and that stopping the runtime waits for a call still in progress. Shared
 * pointers carry the state between the threads.
 */
#include "core/runtime/own_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/runtime/runtime.hpp"

namespace quindarex {
namespace {

// A gate the call waits on and a task on the runtime opens; with one worker it opens only if no worker waits.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
};

TEST(OwnThread, TheOnlyWorkerStaysFreeAndTheTaskResumesOnIt) {
    Runtime rt(1);
    auto gate = std::make_shared<Gate>();
    auto call_thread = std::make_shared<std::thread::id>();
    // If the call held up the single worker, the task that opens the gate could not run and the
    // answer would be "timed out".
    std::function<std::string()> call = [gate, call_thread] {
        *call_thread = std::this_thread::get_id();
        std::unique_lock lk(gate->m);
        // The predicate is checked before the first wait, so a gate opened earlier is not missed.
        // The limit turns a blocked worker into a failed check instead of a hang.
        bool opened = gate->cv.wait_for(lk, std::chrono::seconds(30), [&] { return gate->open; });
        return std::string(opened ? "opened" : "timed out");
    };
    std::function<std::string(std::string)> no_thread = [](std::string why) { return "no thread: " + why; };
    auto [got, resumed_on] = run_blocking(
        rt.executor(),
        [](Runtime& rt, std::shared_ptr<Gate> gate, std::function<std::string()> call,
           std::function<std::string(std::string)> no_thread) -> Task<std::pair<std::string, std::thread::id>> {
            // The gate is a parameter, not a capture: parameters are copied into the coroutine's
            // frame, while captures would die with the temporary lambda at the end of this
            // statement.
            spawn_detached(rt.executor(), [](std::shared_ptr<Gate> gate) -> Task<void> {
                std::lock_guard lk(gate->m);
                gate->open = true;
                gate->cv.notify_all();
                co_return;
            }(gate));
            Task<std::string> waiting = on_own_thread(std::move(call), std::move(no_thread));
            std::string got = co_await std::move(waiting);
            co_return std::pair{got, std::this_thread::get_id()};
        }(rt, gate, std::move(call), std::move(no_thread)));
    EXPECT_EQ(got, "opened");
    EXPECT_NE(resumed_on, *call_thread);
}

TEST(OwnThread, AVoidCallHasRunWhenTheAwaitEnds) {
    Runtime rt(2);
    auto ran = std::make_shared<bool>(false);
    std::function<void()> call = [ran] { *ran = true; };
    std::function<void(std::string)> no_thread = [](std::string) {};
    bool seen = run_blocking(rt.executor(),
                             [](std::shared_ptr<bool> ran, std::function<void()> call,
                                std::function<void(std::string)> no_thread) -> Task<bool> {
                                 Task<void> waiting = on_own_thread(std::move(call), std::move(no_thread));
                                 co_await std::move(waiting);
                                 // The flag has no lock of its own; reading it here relies on the
                                 // call having finished before the await ended.
                                 co_return *ran;
                             }(ran, std::move(call), std::move(no_thread)));
    EXPECT_TRUE(seen);
}

TEST(OwnThread, AStopWhileACallIsAwayWaitsForItsAnswer) {
    // Declared outside the block so that it outlives the runtime, and atomic because a runtime
    // thread writes it.
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    {
        Runtime rt(2);
        std::function<int()> call = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return 7;
        };
        // A different answer from the call's 7, so the fallback cannot pass for the call.
        std::function<int(std::string)> no_thread = [](std::string) { return -1; };
        spawn_detached(rt.executor(),
                       [](std::function<int()> call, std::function<int(std::string)> no_thread,
                          std::shared_ptr<std::atomic<bool>> resumed) -> Task<void> {
                           int v = co_await on_own_thread<int>(std::move(call), std::move(no_thread));
                           *resumed = v == 7;
                       }(call, no_thread, resumed));
        // Gives the task time to start its call. The call sleeps 200 ms, so the stop at about 20
        // ms finds it still away.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rt.stop();
    }
    EXPECT_TRUE(*resumed);
}

}  // namespace
}  // namespace quindarex
