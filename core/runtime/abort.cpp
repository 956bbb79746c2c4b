#include "core/runtime/abort.hpp"

namespace quindarex {

struct AbortHandle::State {
    explicit State(Executor one_at_a_time) : serial(std::move(one_at_a_time)) {}
    // Runs the task one step at a time: the abort signal is delivered between its steps, never beside one.
    Executor serial;
    asio::cancellation_signal signal;
    std::atomic<bool> aborted{false};
};

AbortHandle spawn_abortable_serial(Executor one_at_a_time, Task<void> task) {
    AbortHandle h;
    h.state_ = std::make_shared<AbortHandle::State>(std::move(one_at_a_time));
    auto st = h.state_;
    asio::co_spawn(st->serial, std::move(task),
                   asio::bind_cancellation_slot(st->signal.slot(), [st](std::exception_ptr) {}));
    return h;
}

AbortHandle spawn_abortable(Executor ex, Task<void> task) {
    // The task runs on its own strand, so the abort signal is delivered between its steps, never beside one.
    return spawn_abortable_serial(asio::make_strand(ex), std::move(task));
}

void AbortHandle::abort() const {
    if (!state_) return;
    if (state_->aborted.exchange(true)) return;
    auto st = state_;
    asio::dispatch(st->serial, [st] { st->signal.emit(asio::cancellation_type::terminal); });
}

bool AbortHandle::aborted() const { return state_ && state_->aborted.load(); }

}  // namespace quindarex
