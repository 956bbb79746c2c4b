#include "sdk/stream/stream_worker.hpp"

#include <boost/asio/redirect_error.hpp>
#include <deque>
#include <variant>

#include "core/log/log.hpp"
#include "core/runtime/abort.hpp"
#include "core/runtime/runtime.hpp"
#include "sdk/stream/parse_server_message.hpp"
#include "sdk/stream/stream_client_error.hpp"
#include "sdk/stream/ws_connection.hpp"
#include "sdk/stream/ws_url.hpp"

namespace quindarex_sdk::stream {

namespace asio = boost::asio;
namespace sp = quindarex::stream_protocol;
using quindarex::Result;
using quindarex::SendStatus;
using quindarex::Task;
using quindarex::log::Level;
using namespace std::chrono_literals;

namespace {

// Everything the worker waits for outside a handshake arrives on one queue, in the order it happened.
struct OutboundMsg {
    ClientMessage msg;
};
struct OutboundClosed {};
struct FrameEvent {
    std::uint64_t connection = 0;
    Frame frame;
};
struct TickEvent {
    std::uint64_t connection = 0;
};
struct BackoffDone {
    std::uint64_t wait = 0;
};
using WorkerEvent = std::variant<OutboundMsg, OutboundClosed, FrameEvent, TickEvent, BackoffDone>;

enum class Outcome { Reconnect, Shutdown };

constexpr auto kFirstBackoff = 100ms;
constexpr auto kMaxBackoff = 2000ms;

std::string_view wire_tag(const ServerMessage& m) {
    return std::visit([](const auto& v) { return sp::WireRecord<std::decay_t<decltype(v)>>::tag; }, m);
}

// Later configures carry what was sent since connect, so a reconnect never brings back replaced settings.
void fold_into(sp::client::Configure& c, const ClientMessage& m) {
    if (const auto* w = std::get_if<sp::client::UpdateWallets>(&m)) {
        c.wallet_pubkeys = w->wallet_pubkeys;
    } else if (const auto* s = std::get_if<sp::client::UpdateStrategy>(&m)) {
        c.strategy = s->strategy;
    } else if (const auto* ww = std::get_if<sp::client::UpdateWatchWallets>(&m)) {
        c.watch_wallets = ww->watch_wallets;
    }
}

Task<Result<void>> send_client_message(WsConnection& conn, const ClientMessage& m) {
    std::string text = sp::encode_client_message(m);
    auto sent = co_await conn.send_text(std::move(text));
    if (!sent.ok()) co_return StreamClientError::websocket(sent.error()).error();
    co_return quindarex::ok();
}

// Moves the outbound queue onto the event queue; aborted when the worker ends.
Task<void> pump_outbound(quindarex::QueueReceiver<ClientMessage> rx, quindarex::QueueSender<WorkerEvent> events) {
    while (true) {
        std::optional<ClientMessage> m = co_await rx.recv();
        if (!m) {
            events.try_send(OutboundClosed{});
            co_return;
        }
        if (events.try_send(OutboundMsg{std::move(*m)}) != SendStatus::Sent) co_return;
    }
}

// Reads the connection's frames while it holds. A text frame's message goes on from here, in the reader's own
// step, without a pass through the worker; every other frame goes to the worker, which decides what follows.
// `forwarding` is the worker's: it holds only while the worker serves this connection, so a frame read after
// the worker let go of it (a reconnect, the shutdown's closing handshake) is dropped, as the worker would drop it.
Task<void> read_frames(std::shared_ptr<WsConnection> conn, quindarex::QueueSender<WorkerEvent> events,
                       quindarex::QueueSender<ServerMessage> inbound, std::shared_ptr<const bool> forwarding,
                       std::uint64_t id) {
    while (!conn->dropped()) {
        Frame f = co_await conn->read();
        if (!*forwarding) co_return;
        if (f.kind == Frame::Kind::Text) {
            forward_text_frame(f.text, inbound);
            continue;
        }
        bool last = f.kind != Frame::Kind::Binary;
        if (events.try_send(FrameEvent{id, std::move(f)}) != SendStatus::Sent || last) co_return;
    }
}

// Lets go of a connection's frames however the worker's connected loop ends.
struct StopForwarding {
    std::shared_ptr<bool> forwarding;
    ~StopForwarding() { *forwarding = false; }
};

Task<void> keepalive_ticks(std::shared_ptr<WsConnection> conn, std::chrono::milliseconds period,
                           quindarex::QueueSender<WorkerEvent> events, std::uint64_t id) {
    while (!conn->dropped()) {
        conn->keepalive_timer().expires_after(period);
        boost::system::error_code ec;
        co_await conn->keepalive_timer().async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (ec || conn->dropped()) co_return;
        if (events.try_send(TickEvent{id}) != SendStatus::Sent) co_return;
    }
}

Task<void> backoff_timer(std::chrono::milliseconds wait, quindarex::QueueSender<WorkerEvent> events, std::uint64_t id) {
    asio::steady_timer t(co_await asio::this_coro::executor, wait);
    boost::system::error_code ec;
    co_await t.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    events.try_send(BackoffDone{id});
}

// Aborts the outbound pump however the worker ends, so a send afterwards finds the queue closed.
struct AbortOnExit {
    quindarex::AbortHandle handle;
    ~AbortOnExit() { handle.abort(); }
};

class Worker {
public:
    Worker(WorkerSetup s, quindarex::Executor ex) : s_(std::move(s)), ex_(std::move(ex)) {
        configure_.wallet_pubkeys = s_.configure.wallet_pubkeys;
        configure_.strategy = s_.configure.strategy;
        configure_.send_mode = s_.configure.send_mode;
        configure_.tip_lamports = s_.configure.tip_lamports;
        configure_.watch_wallets = s_.configure.watch_wallets;
    }

    Task<void> run();

private:
    Task<Result<ServerMessage>> open_and_configure(std::shared_ptr<WsConnection> conn);
    Task<Result<ServerMessage>> first_message(WsConnection& conn);
    Task<Outcome> run_connected(std::shared_ptr<WsConnection> conn, std::uint64_t id);
    // False when no sender is left: the worker ends.
    Task<bool> backoff(std::chrono::milliseconds delay);
    void take_outbound(ClientMessage m) {
        fold_into(configure_, m);
        pending_.push_back(std::move(m));
    }

    WorkerSetup s_;
    quindarex::Executor ex_;
    sp::client::Configure configure_;
    std::deque<ClientMessage> pending_;
    quindarex::QueueSender<WorkerEvent> events_tx_;
    quindarex::QueueReceiver<WorkerEvent> events_rx_;
    std::uint64_t waits_ = 0;
    bool outbound_closed_ = false;
};

Task<void> Worker::run() {
    quindarex::log::event(Level::debug, "stream_connecting");
    // Its senders (the reader, the timers, the outbound pump) each hand one event on and wait again at once.
    auto events = quindarex::unbounded_queue<WorkerEvent>(quindarex::Handoff::in_sender);
    events_tx_ = std::move(events.first);
    events_rx_ = std::move(events.second);
    AbortOnExit pump{quindarex::spawn_abortable(ex_, pump_outbound(std::move(s_.outbound), events_tx_))};
    std::chrono::milliseconds delay = kFirstBackoff;
    for (std::uint64_t id = 1;; ++id) {
        auto conn = std::make_shared<WsConnection>(ex_, s_.tls);
        Result<ServerMessage> hello = co_await open_and_configure(conn);
        if (!hello.ok()) {
            conn->drop();
            quindarex::log::event(Level::warn, "stream_worker_connect_error", {{"error", hello.error()}});
            if (s_.first) {
                s_.first->try_send(std::move(hello).take_error());
                co_return;
            }
        } else {
            quindarex::log::event(Level::info, "stream_configured");
            s_.inbound.try_send(std::move(hello).value());
            s_.status.try_send(StreamConnectionStatus::Connected);
            if (s_.first) {
                s_.first->try_send(quindarex::ok());
                s_.first.reset();
            }
            const auto connected_at = std::chrono::steady_clock::now();
            Outcome outcome = co_await run_connected(conn, id);
            conn->drop();
            s_.status.try_send(StreamConnectionStatus::Disconnected);
            if (outcome == Outcome::Shutdown) {
                quindarex::log::event(Level::info, "stream_worker_graceful_shutdown");
                co_return;
            }
            quindarex::log::event(Level::warn, "stream_worker_reconnect");
            // Only a connection that held resets the backoff: a server that answers hello_ok and then drops at
            // once would otherwise be dialled, with the API key, every 100 ms for ever.
            if (std::chrono::steady_clock::now() - connected_at >= s_.timing.stable_connection) delay = kFirstBackoff;
        }
        bool go_on = co_await backoff(delay);
        if (!go_on) co_return;
        delay = std::min(delay * 2, std::chrono::milliseconds(kMaxBackoff));
    }
}

Task<Result<ServerMessage>> Worker::open_and_configure(std::shared_ptr<WsConnection> conn) {
    auto url = parse_ws_url(s_.url);
    if (!url.ok()) co_return StreamClientError::websocket(url.error()).error();
    // Checked before any traffic: the key is the one outside text that goes into the request.
    if (!is_valid_header_value(s_.api_key->view())) co_return StreamClientError::invalid_api_key_header().error();

    conn->arm_watchdog(s_.timing.handshake_timeout);
    Result<ServerMessage> result = co_await first_message(*conn);
    conn->disarm_watchdog();
    if (!result.ok() && conn->timed_out()) {
        co_return StreamClientError::websocket("timed out before hello_ok").error();
    }
    co_return result;
}

Task<Result<ServerMessage>> Worker::first_message(WsConnection& conn) {
    auto url = parse_ws_url(s_.url);
    auto opened = co_await conn.open(std::move(url).value(), s_.api_key);
    if (!opened.ok()) co_return StreamClientError::websocket(opened.error()).error();
    quindarex::log::event(Level::debug, "stream_ws_connected");

    ClientMessage configure = configure_;
    auto sent = co_await send_client_message(conn, configure);
    if (!sent.ok()) co_return std::move(sent).take_error();
    quindarex::log::event(Level::debug, "stream_configure_sent");

    while (true) {
        Frame f = co_await conn.read();
        switch (f.kind) {
            case Frame::Kind::Text: {
                quindarex::log::event(Level::trace, "stream_raw_message", {{"raw", f.text}});
                auto parsed = parse_server_message(f.text);
                if (!parsed.ok()) co_return std::move(parsed).take_error();
                ServerMessage m = std::move(parsed).value();
                if (std::holds_alternative<sp::server::HelloOk>(m)) {
                    quindarex::log::event(Level::debug, "stream_hello_ok_received");
                    co_return m;
                }
                if (const auto* e = std::get_if<sp::server::Error>(&m)) {
                    co_return StreamClientError::protocol("expected hello_ok after configure, got: server error [" +
                                                          e->code + "]: " + e->message)
                        .error();
                }
                co_return StreamClientError::protocol("expected hello_ok after configure, got: unexpected message: " +
                                                      sp::encode_server_message(m))
                    .error();
            }
            case Frame::Kind::Binary:
                co_return StreamClientError::protocol("received non-text frame before hello_ok").error();
            case Frame::Kind::Closed:
                quindarex::log::event(Level::debug, "stream_ws_close_received");
                co_return StreamClientError::protocol("socket closed before hello_ok").error();
            case Frame::Kind::Ended:
                quindarex::log::event(Level::debug, "stream_ws_ended");
                co_return StreamClientError::protocol("socket ended before hello_ok").error();
            case Frame::Kind::Error:
                quindarex::log::event(Level::warn, "stream_ws_error", {{"error", f.text}});
                co_return StreamClientError::websocket(f.text).error();
        }
    }
}

Task<Outcome> Worker::run_connected(std::shared_ptr<WsConnection> conn, std::uint64_t id) {
    while (!pending_.empty()) {
        auto sent = co_await send_client_message(*conn, pending_.front());
        // The unsent message stays at the front for the next connection.
        if (!sent.ok()) co_return Outcome::Reconnect;
        pending_.pop_front();
    }
    conn->touch();
    StopForwarding forwarding{std::make_shared<bool>(true)};
    quindarex::spawn_detached(ex_, read_frames(conn, events_tx_, s_.inbound, forwarding.forwarding, id));
    quindarex::spawn_detached(ex_, keepalive_ticks(conn, s_.timing.keepalive, events_tx_, id));

    while (true) {
        std::optional<WorkerEvent> ev = co_await events_rx_.recv();
        if (!ev) co_return Outcome::Shutdown;
        if (auto* out = std::get_if<OutboundMsg>(&*ev)) {
            fold_into(configure_, out->msg);
            auto sent = co_await send_client_message(*conn, out->msg);
            if (!sent.ok()) {
                pending_.push_front(std::move(out->msg));
                co_return Outcome::Reconnect;
            }
        } else if (std::holds_alternative<OutboundClosed>(*ev)) {
            outbound_closed_ = true;
            // Nothing the peer sends during its closing handshake goes on.
            *forwarding.forwarding = false;
            // A peer that never answers the close must not hold the worker.
            conn->arm_watchdog(s_.timing.handshake_timeout);
            co_await conn->close();
            conn->disarm_watchdog();
            co_return Outcome::Shutdown;
        } else if (auto* fe = std::get_if<FrameEvent>(&*ev)) {
            if (fe->connection != id) continue;
            Frame& f = fe->frame;
            switch (f.kind) {
                case Frame::Kind::Text:  // forwarded by the reader itself
                    break;
                case Frame::Kind::Binary:
                    co_return Outcome::Reconnect;
                case Frame::Kind::Closed:
                    quindarex::log::event(Level::debug, "stream_ws_close_received");
                    co_return Outcome::Reconnect;
                case Frame::Kind::Ended:
                    quindarex::log::event(Level::debug, "stream_ws_ended");
                    co_return Outcome::Reconnect;
                case Frame::Kind::Error:
                    quindarex::log::event(Level::warn, "stream_ws_error", {{"error", f.text}});
                    co_return Outcome::Reconnect;
            }
        } else if (auto* tick = std::get_if<TickEvent>(&*ev)) {
            if (tick->connection != id) continue;
            // Nothing at all for two periods, not even the pong of the last ping: the link is dead.
            if (WsConnection::Clock::now() - conn->last_activity() >= 2 * s_.timing.keepalive) {
                quindarex::log::event(Level::warn, "stream_ws_error",
                                      {{"error", "no frame for two keepalive periods"}});
                co_return Outcome::Reconnect;
            }
            auto pinged = co_await conn->ping();
            if (!pinged.ok()) co_return Outcome::Reconnect;
        }
    }
}

Task<bool> Worker::backoff(std::chrono::milliseconds delay) {
    if (outbound_closed_) co_return false;
    quindarex::log::event(Level::debug, "stream_reconnect_backoff", {{"delay_ms", std::to_string(delay.count())}});
    if (s_.timing.on_backoff) s_.timing.on_backoff(delay);
    std::uint64_t wait = ++waits_;
    quindarex::spawn_detached(ex_, backoff_timer(delay / std::max(1u, s_.timing.backoff_divisor), events_tx_, wait));
    while (true) {
        std::optional<WorkerEvent> ev = co_await events_rx_.recv();
        if (!ev) co_return false;
        if (auto* out = std::get_if<OutboundMsg>(&*ev)) {
            take_outbound(std::move(out->msg));
        } else if (std::holds_alternative<OutboundClosed>(*ev)) {
            outbound_closed_ = true;
            co_return false;
        } else if (auto* done = std::get_if<BackoffDone>(&*ev)) {
            if (done->wait == wait) co_return true;
        }
    }
}

}  // namespace

void forward_text_frame(const std::string& text, const quindarex::QueueSender<ServerMessage>& inbound) {
    quindarex::log::event(Level::trace, "stream_raw_message", {{"raw", text}});
    // The plain form the service writes is read straight into the message that goes on; any other text takes
    // the general reading, which also words the failure.
    ServerMessage m;
    if (!sp::decode_server_message_direct(text, m)) {
        auto parsed = parse_server_message(text);
        if (!parsed.ok()) {
            const std::string_view raw = quindarex::log::enabled(Level::trace) ? std::string_view(text) : "";
            quindarex::log::event(Level::warn, "stream_msg_parse_error",
                                  {{"error", parsed.error()}, {"raw_message", raw}});
            return;
        }
        m = std::move(parsed).value();
    }
    quindarex::log::event(Level::debug, "stream_server_msg", {{"msg_type", wire_tag(m)}});
    inbound.try_send(std::move(m));
}

bool is_valid_header_value(std::string_view key) {
    for (char c : key) {
        auto b = static_cast<unsigned char>(c);
        if ((b <= 0x08) || (b >= 0x0A && b <= 0x1F) || b == 0x7F) return false;
    }
    return true;
}

Task<void> stream_connection_worker(WorkerSetup setup) {
    quindarex::Executor ex = co_await asio::this_coro::executor;
    Worker w(std::move(setup), ex);
    co_await w.run();
}

}  // namespace quindarex_sdk::stream
