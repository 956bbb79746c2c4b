#pragma once

#include <atomic>
#include <memory>

#include "core/runtime/asio.hpp"

namespace quindarex {

// Handle that aborts a task spawned with spawn_abortable. The task stops at its next wait: the wait
// throws, its stack unwinds (so whatever it owns is released) and none of its remaining steps run.
class AbortHandle {
public:
    AbortHandle() = default;
    void abort() const;
    bool aborted() const;
    bool valid() const { return state_ != nullptr; }
    bool same_task(const AbortHandle& o) const { return state_ == o.state_; }

    struct State;

private:
    friend AbortHandle spawn_abortable_serial(Executor one_at_a_time, Task<void> task);
    std::shared_ptr<State> state_;
};

AbortHandle spawn_abortable(Executor ex, Task<void> task);
// The same on an executor that already runs one step at a time (a strand, or a context that one thread runs):
// the task runs on it directly, so its steps and the abort are not routed through a strand of their own on
// top, which would cost a strand's locks and queue on every resumption of the task.
AbortHandle spawn_abortable_serial(Executor one_at_a_time, Task<void> task);

// Whether the running task has been aborted, for use as `if (abort_requested(co_await
// asio::this_coro::cancellation_state)) co_return;`. Only a wait that starts after the abort throws; a wait that
// was already under way when it came (one that does not end on cancellation, such as an HTTP call handed to
// another thread) completes as usual, and a task whose next steps must not run after an abort asks here.
inline bool abort_requested(const asio::cancellation_state& state) {
    return state.cancelled() != asio::cancellation_type::none;
}

}  // namespace quindarex
