#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"

namespace quindarex::biometric {

// What a call on the blocking thread produced: its own result, or why it did not complete.
struct BlockingOutcome {
    std::optional<std::string> failure;
    Result<void> value;
};

// Runs a call that may block without limit on a thread of its own (see on_own_thread); a call that throws or a
// thread that cannot start is reported as the failure.
Task<BlockingOutcome> run_on_blocking_thread(std::function<Result<void>()> fn);

// The same for a call with a value: the value, or none when the call did not complete.
template <class T>
Task<std::optional<T>> run_value_on_blocking_thread(std::function<T()> fn) {
    auto slot = std::make_shared<std::optional<T>>();
    std::function<Result<void>()> call = [slot, fn = std::move(fn)]() -> Result<void> {
        slot->emplace(fn());
        return ok();
    };
    BlockingOutcome outcome = co_await run_on_blocking_thread(std::move(call));
    if (outcome.failure || !*slot) co_return std::nullopt;
    co_return std::move(*slot);
}

}  // namespace quindarex::biometric
