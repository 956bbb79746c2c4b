#include "core/runtime/abort.hpp"

namespace quindarex {

struct AbortHandle::State {
    explicit State(Executor ex) : strand(asio::make_strand(ex)) {}
    asio::strand<Executor> strand;
    asio::cancellation_signal signal;
    std::atomic<bool> aborted{false};
};

AbortHandle spawn_abortable(Executor ex, Task<void> task) {
    AbortHandle h;
    h.state_ = std::make_shared<AbortHandle::State>(ex);
    auto st = h.state_;
    // The task runs on its own strand, so the abort signal is delivered between its steps, never beside one.
    asio::co_spawn(st->strand, std::move(task),
                   asio::bind_cancellation_slot(st->signal.slot(), [st](std::exception_ptr) {}));
    return h;
}

void AbortHandle::abort() const {
    if (!state_) return;
    if (state_->aborted.exchange(true)) return;
    auto st = state_;
    asio::dispatch(st->strand, [st] { st->signal.emit(asio::cancellation_type::terminal); });
}

bool AbortHandle::aborted() const { return state_ && state_->aborted.load(); }

}  // namespace quindarex
