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

// The multi-threaded runtime on which every command and background task runs.
class Runtime {
public:
    explicit Runtime(unsigned threads = 0);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Executor executor() { return io_.get_executor(); }
    asio::io_context& context() { return io_; }

    // Lets the work under way finish (waiting at most five seconds), then stops and joins the worker threads.
    void stop();

private:
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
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
