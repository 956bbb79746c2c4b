#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/runtime/asio.hpp"
#include "core/runtime/queue.hpp"
#include "platform/app.hpp"
#include "sdk/stream/session_command.hpp"
#include "sdk/stream/stream_session.hpp"
#include "state/app_state.hpp"
#include "tls/client.hpp"

namespace quindarex {

// The task of one stream connection: keeps the positions in step with the service, executes its exit
// signals and pushes the stream events. Run it on a strand: its helpers share the session with it.
// `session_id` is the id of the StreamHandle that connect_stream stores for it; on ending by itself the task
// clears only that handle. The exits are submitted through `http`, which outlives the task.
Task<void> run_session_loop(platform::App* app, SharedStatePtr state,
                            std::shared_ptr<quindarex_sdk::stream::StreamSession> session,
                            std::optional<QueueReceiver<quindarex_sdk::stream::StreamConnectionStatus>> status,
                            QueueReceiver<quindarex_sdk::stream::SessionCommand> commands, std::uint64_t session_id,
                            tls::HttpClient& http);

}  // namespace quindarex
