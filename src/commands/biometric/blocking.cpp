/*
 * Wraps a blocking call so that its result, an exception or a thread that cannot start all come
 * back as one BlockingOutcome.
 */
#include "commands/biometric/blocking.hpp"

#include <exception>

#include "core/runtime/own_thread.hpp"

namespace quindarex::biometric {

Task<BlockingOutcome> run_on_blocking_thread(std::function<Result<void>()> fn) {
    std::function<BlockingOutcome()> call = [fn = std::move(fn)] {
        BlockingOutcome outcome;
        // Exceptions are caught on the thread that runs fn, so the awaiting coroutine gets them as
        // text in failure.
        try {
            outcome.value = fn();
        } catch (const std::exception& e) {
            outcome.failure = e.what();
        } catch (...) {
            outcome.failure = "the blocking call failed";
        }
        return outcome;
    };
    std::function<BlockingOutcome(std::string)> no_thread = [](std::string why) {
        return BlockingOutcome{std::move(why), ok()};
    };
    return on_own_thread(std::move(call), std::move(no_thread));
}

}  // namespace quindarex::biometric
