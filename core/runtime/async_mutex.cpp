#include "core/runtime/async_mutex.hpp"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/defer.hpp>
#include <boost/asio/dispatch.hpp>

namespace quindarex {

template <class H>
void AsyncMutex::enqueue(H&& handler) {
    auto slot = asio::get_associated_cancellation_slot(handler);
    std::unique_lock lk(m_);
    if (!locked_) {
        locked_ = true;
        lk.unlock();
        auto ex = asio::get_associated_executor(handler);
        // The task that asked is about to wait: it goes on right after, on this thread, with no other woken.
        asio::defer(ex, [h = std::move(handler)]() mutable { std::move(h)(boost::system::error_code{}); });
        return;
    }
    std::uint64_t id = next_id_++;
    Executor hex = asio::get_associated_executor(handler);
    waiters_.push_back(Waiter{id, Handler(std::move(handler)), hex});
    if (slot.is_connected()) {
        slot.assign([this, id](asio::cancellation_type) {
            std::unique_lock lk2(m_);
            for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
                if (it->id != id) continue;
                Handler h = std::move(it->handler);
                Executor ex = it->ex;
                waiters_.erase(it);
                lk2.unlock();
                asio::post(ex, [h = std::move(h)]() mutable { std::move(h)(asio::error::operation_aborted); });
                return;
            }
        });
    }
}

Task<AsyncMutex::Guard> AsyncMutex::lock() {
    // A free lock is taken without a wait, so the task goes on in the same step.
    if (try_lock()) co_return Guard(this);
    co_await asio::async_initiate<decltype(asio::use_awaitable), void(boost::system::error_code)>(
        [this](auto handler) { enqueue(std::move(handler)); }, asio::use_awaitable);
    co_return Guard(this);
}

bool AsyncMutex::try_lock() {
    std::lock_guard lk(m_);
    if (locked_) return false;
    locked_ = true;
    return true;
}

void AsyncMutex::release() {
    std::unique_lock lk(m_);
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // Ownership passes straight to the oldest waiter.
    Handler h = std::move(waiters_.front().handler);
    Executor ex = waiters_.front().ex;
    waiters_.pop_front();
    lk.unlock();
    asio::post(ex, [h = std::move(h)]() mutable { std::move(h)(boost::system::error_code{}); });
}

}  // namespace quindarex
