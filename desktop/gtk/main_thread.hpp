#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace quindarex::desktop::gtk {

// Marks the calling thread as the one that runs the GTK event loop.
void mark_main_thread();
bool on_main_thread();
// Queues f on the GTK event loop; safe from any thread.
void post_to_main(std::function<void()> f);
// Runs f on the GTK event loop: at once on the loop's own thread, else queued (post_to_main).
void run_on_main(std::function<void()> f);

// Runs f on the GTK event loop and waits for its result; runs it at once on the loop's own thread.
template <class F>
auto call_on_main(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (on_main_thread()) return f();
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto result = task->get_future();
    post_to_main([task] { (*task)(); });
    return result.get();
}

}  // namespace quindarex::desktop::gtk
