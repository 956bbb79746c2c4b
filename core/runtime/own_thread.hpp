#pragma once

#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/runtime/asio.hpp"

namespace quindarex {

namespace own_thread_detail {
template <class T>
struct Completion {
    using type = void(T);
};
template <>
struct Completion<void> {
    using type = void();
};
}  // namespace own_thread_detail

// Runs a call that may block without limit on a thread of its own, so no runtime worker waits for it; the awaiting
// task resumes on its own executor with the call's result, or with `no_thread(why)` when no thread could start.
// Not a coroutine: a capturing initiation passed inside a co_await expression is copied bytewise by GCC 12, so a
// call whose state lives on the heap would be released twice. Name the result, then await it.
template <class T>
Task<T> on_own_thread(std::function<T()> fn, std::function<T(std::string)> no_thread) {
    struct Job {
        std::function<T()> fn;
        std::function<T(std::string)> no_thread;
    };
    auto job = std::make_shared<Job>(Job{std::move(fn), std::move(no_thread)});
    using Signature = typename own_thread_detail::Completion<T>::type;
    return asio::async_initiate<decltype(asio::use_awaitable), Signature>(
        [job](auto handler) {
            using Handler = decltype(handler);
            auto h = std::make_shared<Handler>(std::move(handler));
            // Tracked work keeps the runtime from running out of work while the call is away.
            Executor work = asio::prefer(asio::get_associated_executor(*h), asio::execution::outstanding_work.tracked);
            auto finish = [h, work](auto&& call) {
                if constexpr (std::is_void_v<T>) {
                    call();
                    asio::post(work, [h] {
                        Handler resume = std::move(*h);
                        std::move(resume)();
                    });
                } else {
                    asio::post(work, [h, value = call()]() mutable {
                        Handler resume = std::move(*h);
                        std::move(resume)(std::move(value));
                    });
                }
            };
            try {
                std::thread([job, finish] { finish([&] { return job->fn(); }); }).detach();
            } catch (const std::system_error& e) {
                std::string why = e.what();
                finish([&] { return job->no_thread(std::move(why)); });
            }
        },
        asio::use_awaitable);
}

}  // namespace quindarex
