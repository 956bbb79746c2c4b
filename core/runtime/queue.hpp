#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/defer.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/dispatch.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/runtime/asio.hpp"

namespace quindarex {

enum class SendStatus { Sent, Full, Closed };

// Where a send resumes the waiting receiver. By default any runtime thread takes it up at once (another thread is
// woken for it). `in_sender` runs it inside the send, on the sending thread, when the receiver's executor allows
// that there (a receiver on a strand busy elsewhere, or on another context, runs there later): the send returns
// once the receiver waits again. For a chain of tasks that each hand a value on and wait again at once, where
// waking a thread or a round through the event loop per link costs more than the work. The sender must not hold
// a lock the receiver may take, and must expect the receiver's step to have run when the send returns.
enum class Handoff { any_thread, in_sender };

namespace detail {

template <class T>
struct QueueCore : std::enable_shared_from_this<QueueCore<T>> {
    using Handler = asio::any_completion_handler<void(boost::system::error_code, std::optional<T>)>;

    QueueCore(std::size_t cap, Handoff h) : capacity(cap), handoff(h) {}

    SendStatus push(T&& v) {
        std::unique_lock lk(m);
        if (closed || receiver_gone) return SendStatus::Closed;
        if (capacity != 0 && items.size() >= capacity) return SendStatus::Full;
        if (consumer && !delivering && items.empty()) {
            // Straight to the consumer, outside the lock; what others send meanwhile waits for this send to pass
            // it on, after this value.
            delivering = true;
            lk.unlock();
            (*consumer)(std::move(v));
            lk.lock();
            deliver_queued(lk);
            return SendStatus::Sent;
        }
        if (waiter && items.empty()) {
            // The receiver waits for this very value: it goes straight to the hand-over place, without taking and
            // freeing a node of the deque on the way (a large value has a node of its own).
            handed.emplace(std::move(v));
        } else {
            items.push_back(std::move(v));
        }
        wake(lk);
        return SendStatus::Sent;
    }

    void close() {
        std::unique_lock lk(m);
        closed = true;
        if (consumer && !delivering) {
            // A send under way drops the consumer itself once it has passed everything on.
            std::optional<Consumer> done = std::exchange(consumer, std::nullopt);
            lk.unlock();
            return;
        }
        wake(lk);
    }

    // Called with the lock held and `delivering` set: passes on what waits, in order, each outside the lock, and
    // then lets go of the consumer if the queue has closed meanwhile.
    void deliver_queued(std::unique_lock<std::mutex>& lk) {
        while (!items.empty()) {
            T next = std::move(items.front());
            items.pop_front();
            lk.unlock();
            (*consumer)(std::move(next));
            lk.lock();
        }
        delivering = false;
        if (closed) {
            std::optional<Consumer> done = std::exchange(consumer, std::nullopt);
            lk.unlock();
        }
    }

    void wake(std::unique_lock<std::mutex>& lk) {
        if (!waiter) return;
        Handler h = std::move(*waiter);
        // Moved, not copied: an executor that holds a strand is copied onto the heap.
        Executor ex = std::move(waiter_ex);
        waiter.reset();
        hand_over_front();
        if (handoff == Handoff::in_sender) {
            // On its context's own thread the receiver resumes right here, as dispatch would run it there, without
            // first wrapping the resumption in a type-erased function. The value is taken under the lock already
            // held, and the lock let go, before the receiver runs: nothing of the queue is touched after it.
            if (runs_on_this_thread(ex)) {
                std::move(h)(boost::system::error_code{}, [&] {
                    std::optional<T> v = std::exchange(handed, std::nullopt);
                    lk.unlock();
                    return v;
                }());
                return;
            }
        }
        lk.unlock();
        auto resume = [h = std::move(h), core = this->shared_from_this()]() mutable {
            std::move(h)(boost::system::error_code{}, core->take_handed());
        };
        if (handoff == Handoff::in_sender) {
            asio::dispatch(ex, std::move(resume));
        } else {
            asio::post(ex, std::move(resume));
        }
    }

    template <class H>
    void receive(H&& handler) {
        std::unique_lock lk(m);
        if (!items.empty() || closed) {
            hand_over_front();
            lk.unlock();
            auto ex = asio::get_associated_executor(handler);
            // The receiver is about to wait: it goes on right after, on this thread, with no other woken. Not
            // inline: a receiver that drains a backlog would otherwise nest one call deeper per value.
            asio::defer(ex, [h = std::move(handler), core = this->shared_from_this()]() mutable {
                std::move(h)(boost::system::error_code{}, core->take_handed());
            });
            return;
        }
        auto slot = asio::get_associated_cancellation_slot(handler);
        waiter_ex = asio::get_associated_executor(handler);
        waiter.emplace(std::move(handler));
        if (slot.is_connected()) {
            slot.assign([this](asio::cancellation_type) {
                std::unique_lock lk2(m);
                if (!waiter) return;
                Handler h = std::move(*waiter);
                Executor ex = waiter_ex;
                waiter.reset();
                lk2.unlock();
                asio::post(
                    ex, [h = std::move(h)]() mutable { std::move(h)(asio::error::operation_aborted, std::nullopt); });
            });
        }
    }

    // The value on its way to the receiver waits here rather than inside the resumption, which the executor
    // moves about before running it: a large message is moved once into place and once out. One consumer
    // waits at a time, so one place is enough. Called under the lock.
    void hand_over_front() {
        if (items.empty()) return;
        handed.emplace(std::move(items.front()));
        items.pop_front();
    }
    std::optional<T> take_handed() {
        std::lock_guard lk(m);
        return std::exchange(handed, std::nullopt);
    }

    std::mutex m;
    std::size_t capacity;  // 0: unbounded
    Handoff handoff;
    std::deque<T> items;
    bool closed = false;
    bool receiver_gone = false;
    std::size_t senders = 0;
    std::optional<Handler> waiter;
    Executor waiter_ex;
    std::optional<T> handed;
    // In place of a receiver: takes each value inside its send (see QueueReceiver::forward_to).
    using Consumer = std::function<void(T&&)>;
    std::optional<Consumer> consumer;
    bool delivering = false;
};

}  // namespace detail

// Sending side; copies share the queue, and releasing the last one closes it.
template <class T>
class QueueSender {
public:
    QueueSender() = default;
    explicit QueueSender(std::shared_ptr<detail::QueueCore<T>> c) : core_(std::move(c)) { attach(); }
    QueueSender(const QueueSender& o) : core_(o.core_) { attach(); }
    QueueSender(QueueSender&& o) noexcept : core_(std::move(o.core_)) {}
    QueueSender& operator=(QueueSender o) noexcept {
        detach();
        core_ = std::move(o.core_);
        return *this;
    }
    ~QueueSender() { detach(); }

    // Never waits: a full bounded queue answers Full, a closed one Closed; the value is dropped then.
    SendStatus try_send(T v) const { return core_ ? core_->push(std::move(v)) : SendStatus::Closed; }
    bool valid() const { return core_ != nullptr; }
    std::size_t pending() const {
        if (!core_) return 0;
        std::lock_guard lk(core_->m);
        return core_->items.size();
    }

    // Whether the receiver waits right now with nothing on its way to it: what is sent next is the first thing it
    // gets.
    bool receiver_waiting() const {
        if (!core_) return false;
        std::lock_guard lk(core_->m);
        return core_->waiter.has_value();
    }

    // Applies f to the pending items under the queue's lock (for coalescing updates).
    template <class F>
    void with_pending(F&& f) const {
        if (!core_) return;
        std::lock_guard lk(core_->m);
        f(core_->items);
    }

private:
    void attach() {
        if (!core_) return;
        std::lock_guard lk(core_->m);
        ++core_->senders;
    }
    void detach() {
        if (!core_) return;
        bool last = false;
        {
            std::lock_guard lk(core_->m);
            last = --core_->senders == 0;
        }
        if (last) core_->close();
        core_.reset();
    }
    std::shared_ptr<detail::QueueCore<T>> core_;
};

// Receiving side (one consumer). recv answers nullopt once the queue is closed and drained.
template <class T>
class QueueReceiver {
public:
    QueueReceiver() = default;
    explicit QueueReceiver(std::shared_ptr<detail::QueueCore<T>> c) : core_(std::move(c)) {}
    QueueReceiver(QueueReceiver&&) noexcept = default;
    QueueReceiver& operator=(QueueReceiver&&) noexcept = default;
    ~QueueReceiver() {
        if (!core_) return;
        std::lock_guard lk(core_->m);
        core_->receiver_gone = true;
        core_->items.clear();
    }

    // The wait, by default as an operation to co_await (`co_await rx.recv()`): the caller's coroutine waits on it
    // directly and the value lands in the caller's own frame, without a coroutine frame of the wait's own to
    // allocate, resume and free per value. `recv(asio::use_awaitable)` gives the same wait as a task, for code
    // that needs one.
    template <class Token = decltype(asio::deferred)>
    auto recv(Token token = asio::deferred) {
        detail::QueueCore<T>* core = core_.get();
        auto initiation = [core](auto handler) { core->receive(std::move(handler)); };
        return asio::async_initiate<Token, void(boost::system::error_code, std::optional<T>)>(initiation, token);
    }

    // How many values wait to be received.
    std::size_t pending() const {
        std::lock_guard lk(core_->m);
        return core_->items.size();
    }

    // Gives the queue a consumer in place of this receiver: `f` takes each value inside the send that brings it,
    // on the sending thread, without a task in between, what already waits first. Values come to it one at a
    // time and in their order: one sent while `f` runs (from within `f`, or from another thread) goes to it
    // after the current one returns, still inside that first send. `f` is dropped once the queue has closed and
    // it has taken the last value. For a step that only passes each value on, where a task's wait and resumption
    // per value would cost more than the step; `f` must not wait.
    void forward_to(std::function<void(T&&)> f) && {
        std::shared_ptr<detail::QueueCore<T>> core = std::move(core_);
        std::unique_lock lk(core->m);
        core->consumer.emplace(std::move(f));
        core->delivering = true;
        core->deliver_queued(lk);
    }

    std::optional<T> try_recv() {
        std::lock_guard lk(core_->m);
        std::optional<T> out;
        if (core_->items.empty()) return out;
        out.emplace(std::move(core_->items.front()));
        core_->items.pop_front();
        return out;
    }

private:
    std::shared_ptr<detail::QueueCore<T>> core_;
};

template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue(std::size_t capacity, Handoff handoff = Handoff::any_thread) {
    auto core = std::make_shared<detail::QueueCore<T>>(capacity, handoff);
    return {QueueSender<T>(core), QueueReceiver<T>(core)};
}

template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> unbounded_queue(Handoff handoff = Handoff::any_thread) {
    return bounded_queue<T>(0, handoff);
}

}  // namespace quindarex
