#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

#include "core/runtime/asio.hpp"

namespace quindarex {

// First-come first-served asynchronous mutex. A waiting task that is aborted leaves the queue and stops.
class AsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex* m) : m_(m) {}
        Guard(Guard&& o) noexcept : m_(std::exchange(o.m_, nullptr)) {}
        Guard& operator=(Guard&& o) noexcept {
            if (this != &o) {
                unlock();
                m_ = std::exchange(o.m_, nullptr);
            }
            return *this;
        }
        ~Guard() { unlock(); }
        void unlock() {
            if (m_) std::exchange(m_, nullptr)->release();
        }
        bool owns() const { return m_ != nullptr; }

    private:
        AsyncMutex* m_ = nullptr;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    Task<Guard> lock();
    // Takes the lock only when it is free at once.
    bool try_lock();

private:
    using Handler = asio::any_completion_handler<void(boost::system::error_code)>;
    struct Waiter {
        std::uint64_t id;
        Handler handler;
        Executor ex;
    };

    void release();
    template <class H>
    void enqueue(H&& handler);

    std::mutex m_;
    bool locked_ = false;
    std::uint64_t next_id_ = 0;
    std::list<Waiter> waiters_;
};

// A value that lives inside its own AsyncMutex: only a held lock reaches it.
template <class T>
class Locked {
public:
    template <class... A>
    explicit Locked(A&&... a) : value_(std::forward<A>(a)...) {}

    class Ref {
    public:
        Ref(AsyncMutex::Guard g, T* v) : g_(std::move(g)), v_(v) {}
        T* operator->() const { return v_; }
        T& operator*() const { return *v_; }
        void unlock() { g_.unlock(); }

    private:
        AsyncMutex::Guard g_;
        T* v_;
    };

    Task<Ref> lock() {
        auto g = co_await mutex_.lock();
        co_return Ref(std::move(g), &value_);
    }
    // The lock only when it is free at once (no task waits for a free lock, so none is overtaken): a task on a
    // hot path takes it without the trip through its executor that lock() makes.
    std::optional<Ref> try_lock() {
        if (!mutex_.try_lock()) return std::nullopt;
        return Ref(AsyncMutex::Guard(&mutex_), &value_);
    }

    // For code that runs before the value is shared (start-up) and for tests.
    T& unsafe_unlocked() { return value_; }

private:
    AsyncMutex mutex_;
    T value_;
};

}  // namespace quindarex
