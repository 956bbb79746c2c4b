#pragma once

// The asynchronous runtime: Boost.Asio with C++20 coroutines.
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quindarex {
namespace asio = boost::asio;
template <class T = void>
using Task = asio::awaitable<T>;
using Executor = asio::any_io_executor;

// Whether a step for `ex` may run right here, as dispatch would run it: `ex` is an I/O context's executor and this
// thread is running that context.
inline bool runs_on_this_thread(const Executor& ex) {
    const auto* io = ex.target<asio::io_context::executor_type>();
    return io && io->running_in_this_thread();
}
}  // namespace quindarex
