#include "commands/biometric/blocking.hpp"

#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace quindarex::biometric {

namespace {

template <class Handler>
struct Job {
    Handler handler;
    Executor tracked;  // keeps the runtime from running out of work while the call is away
    std::function<Result<void>()> fn;
};

// The awaiting task resumes on its own executor, never on the blocking thread.
template <class Handler>
void finish(const std::shared_ptr<Job<Handler>>& job, BlockingOutcome outcome) {
    Executor ex = std::move(job->tracked);
    asio::post(ex, [job, o = std::move(outcome)]() mutable { std::move(job->handler)(std::move(o)); });
}

}  // namespace

// Not a coroutine: a capturing initiation passed inside a co_await expression is copied bytewise by GCC 12, so a
// call whose state lives on the heap would be released twice.
Task<BlockingOutcome> run_on_blocking_thread(std::function<Result<void>()> fn) {
    return asio::async_initiate<decltype(asio::use_awaitable), void(BlockingOutcome)>(
        [fn = std::move(fn)](auto handler) mutable {
            using H = decltype(handler);
            Executor ex = asio::get_associated_executor(handler);
            auto job = std::make_shared<Job<H>>(
                Job<H>{std::move(handler), asio::prefer(ex, asio::execution::outstanding_work.tracked), std::move(fn)});
            try {
                std::thread([job] {
                    BlockingOutcome outcome;
                    try {
                        outcome.value = job->fn();
                    } catch (const std::exception& e) {
                        outcome.failure = e.what();
                    } catch (...) {
                        outcome.failure = "the blocking call failed";
                    }
                    finish(job, std::move(outcome));
                }).detach();
            } catch (const std::system_error& e) {
                finish(job, BlockingOutcome{e.what(), ok()});
            }
        },
        asio::use_awaitable);
}

}  // namespace quindarex::biometric
