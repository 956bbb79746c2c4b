#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/runtime/asio.hpp"

namespace quindarex {

// The multi-threaded runtime on which every command and background task runs, and beside it one thread with a
// context of its own.
class Runtime {
public:
    explicit Runtime(unsigned threads = 0);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Executor executor() { return io_.get_executor(); }
    asio::io_context& context() { return io_; }
    // The context of the one thread: for a chain of tasks that hand each value on to the next (the stream's), which
    // on the shared threads would wake another thread per link and per socket event. Nothing that blocks runs here.
    Executor serial_executor() { return serial_io_.get_executor(); }

    // Lets the work under way on both contexts finish (waiting at most five seconds), then stops them and joins
    // their threads.
    void stop();

private:
    using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

    asio::io_context io_;
    // One thread runs it: the hint spares the context the hand-offs it makes for several.
    asio::io_context serial_io_{1};
    std::optional<WorkGuard> work_;
    std::optional<WorkGuard> serial_work_;
    std::vector<std::thread> threads_;
    std::atomic<unsigned> running_{0};
};

// A coroutine made from a capturing lambda reads its captures through the lambda object, which dies at the end
// of the spawning statement: pass what the task needs as parameters of the lambda (they live in the frame).

// Spawns a task detached; an exception escaping it is swallowed (tasks answer errors as values).
void spawn_detached(Executor ex, Task<void> task);

// Runs a task on the runtime and waits for its value: for start-up code, tests and benchmarks.
template <class T>
T run_blocking(Executor ex, Task<T> task) {
    std::promise<T> p;
    auto f = p.get_future();
    asio::co_spawn(ex, std::move(task), [&p](std::exception_ptr e, T v) {
        if (e) {
            p.set_exception(e);
        } else {
            p.set_value(std::move(v));
        }
    });
    return f.get();
}

void run_blocking(Executor ex, Task<void> task);

// Waits for the given time; the task stops here when aborted.
Task<void> sleep_for(std::chrono::milliseconds d);

}  // namespace quindarex
