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
    friend AbortHandle spawn_abortable(Executor ex, Task<void> task);
    std::shared_ptr<State> state_;
};

AbortHandle spawn_abortable(Executor ex, Task<void> task);

}  // namespace quindarex
