/*
 * Records which thread runs the GTK loop and hands work to it through GLib's queue.
 */
#include "desktop/gtk/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace quindarex::desktop::gtk {

namespace {

// Before mark_main_thread runs, this equals no running thread's id, so run_on_main queues its
// work.
std::atomic<std::thread::id> g_main_id{};

gboolean run_posted(gpointer data) {
    auto* f = static_cast<std::function<void()>*>(data);
    (*f)();
    return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() { g_main_id = std::this_thread::get_id(); }

bool on_main_thread() { return g_main_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> f) {
    // Default priority, unlike the usual idle priority, keeps posted work from waiting behind
    // redraws.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(f)), free_posted);
}

void run_on_main(std::function<void()> f) {
    if (on_main_thread()) {
        f();
    } else {
        post_to_main(std::move(f));
    }
}

}  // namespace quindarex::desktop::gtk
