/*
 * Opens a stream connection by starting a detached worker and keeping the opposite ends of its
 * queues. Connecting validates the strategy, prepares TLS, spawns the worker and waits for its
 * first result before a connection object is returned. From then on the caller talks to the worker
 * through those queues alone, or splits the inbound one into lanes.
 */
#include "sdk/stream/stream_client.hpp"

#include <algorithm>

#include "core/runtime/runtime.hpp"
#include "sdk/stream/strategy_checks.hpp"
#include "sdk/stream/stream_client_error.hpp"
#include "sdk/stream/stream_worker.hpp"
#include "tls/maker_hosts.hpp"

namespace quindarex_sdk::stream {

namespace asio = boost::asio;
using quindarex::Result;
using quindarex::Task;

std::optional<quindarex::QueueReceiver<StreamConnectionStatus>> StreamConnection::take_status_receiver() {
    std::optional<quindarex::QueueReceiver<StreamConnectionStatus>> out = std::move(status_);
    // A moved-from optional still counts as engaged; the reset makes a second call return none
    // instead of a spent receiver.
    status_.reset();
    return out;
}

// Consumes the connection: the sender moves into the lanes and the inbound queue is forwarded to
// their router, so neither can be used here afterwards.
StreamLanes StreamConnection::into_lanes(std::size_t low_capacity) && {
    auto [senders, lanes] = make_lanes(std::move(sender_), low_capacity);
    std::move(inbound_).forward_to(lane_router(std::move(senders)));
    status_.reset();
    return std::move(lanes);
}

std::string StreamClient::endpoint() const {
    // The override comes first, so it also wins when local mode is on.
    if (endpoint_override_) return *endpoint_override_;
    if (local_mode_) return "ws://127.0.0.1:8082/v1/ws";
    return "wss://" + std::string(quindarex::tls::maker_stream_host()) + "/v1/ws";
}

Task<Result<StreamConnection>> StreamClient::connect(StreamConfigure configure) const {
    quindarex::Executor ex = co_await asio::this_coro::executor;
    // The strand serializes the worker and the connection's tasks even if the caller's executor
    // runs on several threads.
    co_return co_await connect(std::move(configure), asio::make_strand(ex));
}

Task<Result<StreamConnection>> StreamClient::connect(StreamConfigure configure, quindarex::Executor ex) const {
    // Comes before any TLS or worker setup, so a refused strategy starts nothing.
    QX_CO_TRY_VOID(validate_strategy_thresholds(configure.strategy, configure.deadline_timeout_sec));

    // Without pins the connection still gets the standard chain and host-name check: never an unchecked peer.
    auto tls = spki_pins_ ? tls::build_pinned_tls_config(*spki_pins_, extra_anchors_pem_)
                          : tls::build_standard_tls_config(extra_anchors_pem_);
    if (!tls.ok()) co_return StreamClientError::websocket("TLS error: " + tls.error()).error();

    auto outbound = quindarex::unbounded_queue<ClientMessage>();
    // The worker hands each message on and waits again at once.
    auto inbound = quindarex::unbounded_queue<ServerMessage>(quindarex::Handoff::in_sender);
    auto status = quindarex::unbounded_queue<StreamConnectionStatus>();
    // Carries only the outcome of the first attempt, so one slot is enough.
    auto first = quindarex::bounded_queue<Result<void>>(1);

    // The worker gets the receiving end of outbound and the sending ends of the other three; the
    // opposite ends stay in this coroutine.
    WorkerSetup setup{std::move(configure),
                      endpoint(),
                      std::make_shared<const quindarex::SecretString>(api_key_),
                      std::move(tls).value(),
                      std::move(outbound.second),
                      std::move(status.first),
                      std::move(inbound.first),
                      std::move(first.first),
                      timing_};
    // The worker owns its whole setup by move, so it does not depend on this client or coroutine
    // staying alive.
    quindarex::spawn_detached(ex, stream_connection_worker(std::move(setup)));

    std::optional<Result<void>> result = co_await first.second.recv();
    // An empty optional means the queue closed without a result, which is different from a
    // reported connection failure.
    if (!result) co_return StreamClientError::protocol("stream worker stopped before initial connect").error();
    if (!result->ok()) co_return std::move(*result).take_error();
    co_return StreamConnection(ex, StreamSender(std::move(outbound.first)), std::move(inbound.second),
                               std::move(status.second));
}

}  // namespace quindarex_sdk::stream
