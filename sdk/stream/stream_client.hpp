#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "core/runtime/queue.hpp"
#include "core/secret/secret_bytes.hpp"
#include "sdk/stream/stream_lanes.hpp"
#include "sdk/stream/stream_sender.hpp"
#include "sdk/stream/tls.hpp"
#include "stream_protocol/client_message.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex_sdk::stream {

using quindarex::stream_protocol::ServerMessage;

// What every configure message is built from. `deadline_timeout_sec` (0: none) is checked and used by the
// session, never sent.
struct StreamConfigure {
    std::vector<std::string> wallet_pubkeys;
    StrategyConfigMsg strategy;
    std::optional<std::string> send_mode;
    std::optional<std::uint64_t> tip_lamports;
    std::vector<WatchWalletEntryMsg> watch_wallets;
    std::uint64_t deadline_timeout_sec = 0;
};

enum class StreamConnectionStatus { Connected, Disconnected };

// The worker's time settings. The product uses the defaults; tests shorten them.
struct StreamTiming {
    std::chrono::milliseconds keepalive{30'000};
    // Bounds name resolution, TCP, TLS, the upgrade, the configure and the wait for hello_ok together.
    std::chrono::milliseconds handshake_timeout{30'000};
    // The real wait of each backoff step is its nominal delay divided by this.
    unsigned backoff_divisor = 1;
    // A connection that lasts this long after hello_ok resets the backoff to its first step; one that ends
    // sooner lets it keep growing.
    std::chrono::milliseconds stable_connection{10'000};
    // Told each nominal backoff delay before it is waited.
    std::function<void(std::chrono::milliseconds)> on_backoff;
};

// The first connection's result as the client returns it: the queues of a running worker.
class StreamConnection {
public:
    StreamConnection(quindarex::Executor ex, StreamSender sender, quindarex::QueueReceiver<ServerMessage> inbound,
                     quindarex::QueueReceiver<StreamConnectionStatus> status)
        : ex_(std::move(ex)), sender_(std::move(sender)), inbound_(std::move(inbound)), status_(std::move(status)) {}
    StreamConnection(StreamConnection&&) noexcept = default;
    StreamConnection& operator=(StreamConnection&&) noexcept = default;

    StreamSender sender() const { return sender_; }
    // The next server message; none once the worker has ended and everything was received.
    template <class Token = decltype(boost::asio::deferred)>
    auto recv(Token token = boost::asio::deferred) {
        return inbound_.recv(std::move(token));
    }
    // Once; the receiver yields Connected and Disconnected in turn and ends with the worker.
    std::optional<quindarex::QueueReceiver<StreamConnectionStatus>> take_status_receiver();
    // Splits the messages into an unbounded priority lane, a low lane of `low_capacity` (at least 1) for
    // pnl_update and a market lane of the same size for trade ticks and liquidity snapshots; the bounded lanes
    // drop what arrives while they are full. An untaken status receiver is dropped.
    StreamLanes into_lanes(std::size_t low_capacity) &&;
    const quindarex::Executor& executor() const { return ex_; }

private:
    quindarex::Executor ex_;
    StreamSender sender_;
    quindarex::QueueReceiver<ServerMessage> inbound_;
    std::optional<quindarex::QueueReceiver<StreamConnectionStatus>> status_;
};

// Knows the endpoint, the API key and the pins; connect() starts one long-lived connection worker.
class StreamClient {
public:
    explicit StreamClient(std::string api_key) : api_key_(std::move(api_key)) {}

    StreamClient with_spki_pins(std::vector<std::string> pins) && {
        spki_pins_ = std::move(pins);
        return std::move(*this);
    }
    StreamClient with_endpoint_override(std::string url) && {
        endpoint_override_ = std::move(url);
        return std::move(*this);
    }
    // PEM certificates trusted beside the compiled-in roots (a test service's authority).
    StreamClient with_extra_anchors(std::string pem) && {
        extra_anchors_pem_ = std::move(pem);
        return std::move(*this);
    }
    StreamClient with_local_mode(bool on) && {
        local_mode_ = on;
        return std::move(*this);
    }
    StreamClient with_timing(StreamTiming timing) && {
        timing_ = std::move(timing);
        return std::move(*this);
    }

    const std::optional<std::string>& endpoint_override() const { return endpoint_override_; }
    const std::optional<std::vector<std::string>>& spki_pins() const { return spki_pins_; }
    bool local_mode() const { return local_mode_; }
    // The override, else the loopback development endpoint in local mode, else the production endpoint.
    std::string endpoint() const;

    // Checks the strategy, starts the worker and waits for its first hello_ok or its first failure; a failed
    // first connection is not retried. On success the inbound queue already holds that hello_ok. The worker and
    // the connection's tasks run on `on`, which must run one step at a time (a strand, or a context that one
    // thread runs); by default on a strand of the caller's executor.
    quindarex::Task<quindarex::Result<StreamConnection>> connect(StreamConfigure configure) const;
    quindarex::Task<quindarex::Result<StreamConnection>> connect(StreamConfigure configure,
                                                                 quindarex::Executor on) const;

private:
    quindarex::SecretString api_key_;
    std::optional<std::string> endpoint_override_;
    std::optional<std::vector<std::string>> spki_pins_;
    std::string extra_anchors_pem_;
    bool local_mode_ = false;
    StreamTiming timing_;
};

}  // namespace quindarex_sdk::stream
