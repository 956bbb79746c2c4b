#pragma once

#include <cstdint>

#include "core/runtime/abort.hpp"
#include "core/runtime/queue.hpp"
#include "sdk/stream/session_command.hpp"
#include "sdk/stream/stream_sender.hpp"

namespace quindarex_sdk::stream {

// The handle of a running stream session. Dropping it releases its members without aborting the task;
// whoever replaces or clears it aborts the old task first.
struct StreamHandle {
    StreamSender sender;
    quindarex::AbortHandle abort_handle;
    quindarex::QueueSender<SessionCommand> command_tx;  // bounded, kSessionCommandCapacity
    // Which connection this handle belongs to: a session that ends by itself clears only its own handle.
    std::uint64_t session_id = 0;
};

}  // namespace quindarex_sdk::stream
