#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/runtime/own_thread.hpp"

namespace quindarex::notify {

// Where a call run off the runtime leaves its result.
template <class T>
using Slot = std::shared_ptr<std::optional<T>>;

// Runs a call that waits on the desktop (a bus round trip, the status wait) on a thread of its own; awaiting the
// answer resumes the task once `slot` is filled. Without a thread the call runs where it is. Name the result, then
// await it.
template <class T>
Task<void> on_own_thread(Slot<T> slot, std::function<T()> fn) {
    auto job = std::make_shared<std::function<T()>>(std::move(fn));
    std::function<void()> run = [slot, job] { slot->emplace((*job)()); };
    std::function<void(std::string)> no_thread = [run](std::string) { run(); };
    return quindarex::on_own_thread(std::move(run), std::move(no_thread));
}

}  // namespace quindarex::notify
