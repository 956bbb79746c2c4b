#pragma once

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "core/runtime/queue.hpp"
#include "core/runtime/runtime.hpp"
#include "sdk/stream/stream_client.hpp"
#include "stream_protocol/stream_protocol.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/tls_server.hpp"

namespace quindarex::test {

// A root, an intermediate and a leaf for localhost and 127.0.0.1, as the fake stream service presents them.
struct StreamChain {
    TestCert root = make_cert(CertOptions::authority("Stream Test Root"));
    TestCert inter = make_cert(CertOptions::authority("Stream Test Intermediate"), &root);
    TestCert leaf = make_cert(CertOptions::server("stream leaf", {"localhost"}, {"127.0.0.1"}), &inter);
    TlsIdentity identity() const { return TlsIdentity{leaf, {inter}}; }
};

inline const StreamChain& stream_chain() {
    static const StreamChain chain;
    return chain;
}

inline quindarex_sdk::stream::StreamConfigure sample_configure() {
    quindarex_sdk::stream::StreamConfigure c;
    c.wallet_pubkeys = {"Wallet1111111111111111111111111111111111111"};
    c.strategy.target_profit_pct = 25;
    c.strategy.stop_loss_pct = 10;
    c.send_mode = "rpc";
    c.tip_lamports = 5000;
    return c;
}

// A client for the fake: its URL, its authority as an extra anchor, the leaf's pin, and short timings.
inline quindarex_sdk::stream::StreamClient client_for(const FakeStreamServer& fake, std::string key = "test-key",
                                                      quindarex_sdk::stream::StreamTiming timing = {}) {
    return quindarex_sdk::stream::StreamClient(std::move(key))
        .with_endpoint_override(fake.url())
        .with_extra_anchors(stream_chain().root.cert_pem)
        .with_spki_pins({openssl_spki_pin(stream_chain().leaf)})
        .with_timing(std::move(timing));
}

// Runs a receiving task, giving up after `limit` (a failure of the test, not a hang).
template <class T>
std::optional<T> within(Executor ex, Task<std::optional<T>> task,
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto f = asio::co_spawn(ex, std::move(task), asio::use_future);
    if (f.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "nothing received in time";
        return std::nullopt;
    }
    return f.get();
}

template <class T>
std::optional<T> take(Executor ex, QueueReceiver<T>& rx, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return within(ex, rx.recv(asio::use_awaitable), limit);
}

// Runs connect() to its end (the runtime's spawn wants a result it can default-construct).
inline Task<std::optional<Result<quindarex_sdk::stream::StreamConnection>>> connect_task(
    const quindarex_sdk::stream::StreamClient* client, quindarex_sdk::stream::StreamConfigure configure) {
    co_return co_await client->connect(std::move(configure));
}

inline Result<quindarex_sdk::stream::StreamConnection> connect_now(
    Executor ex, const quindarex_sdk::stream::StreamClient& client,
    quindarex_sdk::stream::StreamConfigure configure = sample_configure()) {
    return std::move(*run_blocking(ex, connect_task(&client, std::move(configure))));
}

// A connection without a worker, on `ex`: the test holds the worker's ends of its queues. What the connection
// sends lands in `sent`, what it reads comes from `inbound`, its status from `status`.
struct InMemoryConnection {
    QueueReceiver<stream_protocol::ClientMessage> sent;
    QueueSender<stream_protocol::ServerMessage> inbound;
    QueueSender<quindarex_sdk::stream::StreamConnectionStatus> status;
    quindarex_sdk::stream::StreamConnection connection;
};

inline InMemoryConnection in_memory_connection(Executor ex) {
    auto out = unbounded_queue<stream_protocol::ClientMessage>();
    auto in = unbounded_queue<stream_protocol::ServerMessage>();
    auto st = unbounded_queue<quindarex_sdk::stream::StreamConnectionStatus>();
    return InMemoryConnection{std::move(out.second), std::move(in.first), std::move(st.first),
                              quindarex_sdk::stream::StreamConnection(
                                  std::move(ex), quindarex_sdk::stream::StreamSender(std::move(out.first)),
                                  std::move(in.second), std::move(st.second))};
}

inline std::string encode(const stream_protocol::ClientMessage& m) { return stream_protocol::encode_client_message(m); }

inline stream_protocol::ClientMessage configure_message(const quindarex_sdk::stream::StreamConfigure& c) {
    return stream_protocol::client::Configure{c.wallet_pubkeys, c.strategy, c.send_mode, c.tip_lamports,
                                              c.watch_wallets};
}

}  // namespace quindarex::test
