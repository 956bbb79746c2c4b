#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "core/runtime/asio.hpp"

namespace quindarex::notify {

// Where a call run off the runtime leaves its result.
template <class T>
using Slot = std::shared_ptr<std::optional<T>>;

// Runs a call that waits on the desktop (a bus round trip, the status wait) on a thread of its own, so that no
// runtime worker waits with it; awaiting the answer resumes the task on its own executor once `slot` is filled.
// Not a coroutine itself, so nothing of the caller's lives in a frame of its own: name the result, then await it.
template <class T>
Task<void> on_own_thread(Executor ex, Slot<T> slot, std::function<T()> fn) {
    auto job = std::make_shared<std::function<T()>>(std::move(fn));
    return asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [ex, slot, job](auto handler) {
            using Handler = decltype(handler);
            auto h = std::make_shared<Handler>(std::move(handler));
            Executor work = asio::prefer(ex, asio::execution::outstanding_work.tracked);
            auto run = [slot, h, work, job] {
                slot->emplace((*job)());
                asio::post(work, [h] {
                    Handler resume = std::move(*h);
                    std::move(resume)();
                });
            };
            try {
                std::thread(run).detach();
            } catch (const std::system_error&) {
                run();
            }
        },
        asio::use_awaitable);
}

}  // namespace quindarex::notify
