#pragma once

#include "core/runtime/asio.hpp"
#include "platform/app.hpp"
#include "sdk/stream/stream_session.hpp"
#include "state/app_state.hpp"
#include "tls/client.hpp"

namespace quindarex {

// Executes one exit signal of the stream: claims its position in `sells_in_flight`, signs the transaction with
// the wallet's unlocked key, submits it once without waiting for confirmation and reports the outcome to the
// interface. A signal without a known position is ignored; one for a position with a sell under way is skipped.
// The submission goes through `http`.
Task<void> handle_exit_signal(platform::App* app, tls::HttpClient& http, const SharedStatePtr& state,
                              const Executor& ex, const quindarex_sdk::stream::SessionEvent& ev);

}  // namespace quindarex
