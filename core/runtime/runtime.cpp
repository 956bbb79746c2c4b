#include "core/runtime/runtime.hpp"

namespace quindarex {

Runtime::Runtime(unsigned threads)
    : work_(asio::make_work_guard(io_)), serial_work_(asio::make_work_guard(serial_io_)) {
    if (threads == 0) threads = std::max(4u, std::thread::hardware_concurrency());
    threads_.reserve(threads + 1);
    running_ = threads + 1;
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] {
            io_.run();
            --running_;
        });
    }
    threads_.emplace_back([this] {
        serial_io_.run();
        --running_;
    });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
    work_.reset();
    serial_work_.reset();
    // What is under way (a log write, a call away on a thread of its own) gets a moment to finish, so that
    // nothing completes into a runtime that is gone (the notification waits are bounded by 3 s); whatever still
    // waits after that is dropped.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running_.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    io_.stop();
    serial_io_.stop();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

void spawn_detached(Executor ex, Task<void> task) {
    asio::co_spawn(ex, std::move(task), [](std::exception_ptr) {});
}

void run_blocking(Executor ex, Task<void> task) {
    std::promise<void> p;
    auto f = p.get_future();
    asio::co_spawn(ex, std::move(task), [&p](std::exception_ptr e) {
        if (e) {
            p.set_exception(e);
        } else {
            p.set_value();
        }
    });
    f.get();
}

Task<void> sleep_for(std::chrono::milliseconds d) {
    asio::steady_timer t(co_await asio::this_coro::executor, d);
    co_await t.async_wait(asio::use_awaitable);
}

}  // namespace quindarex
