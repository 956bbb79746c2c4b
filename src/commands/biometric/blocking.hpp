#pragma once

#include <functional>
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

// Runs a call that may block without limit on a thread of its own, so no runtime worker waits for it;
// the awaiting task resumes on its own executor.
Task<BlockingOutcome> run_on_blocking_thread(std::function<Result<void>()> fn);

}  // namespace quindarex::biometric
