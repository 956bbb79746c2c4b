/*
 * Runs a WebSocket conversation as coroutines on one executor, over a TLS or a plain stream,
 * whichever open() created. open() resolves, connects, does the TLS handshake for wss and then
 * upgrades; send_text() and ping() use the stream without checking that it exists, so open() must
 * come first. Data and control frames that arrive renew the activity time. drop() sets a flag and
 * closes the socket, so later calls return at once and pending ones fail, and the watchdog
 * coroutine ends in that same drop() when its time runs out.
 */
#include "sdk/stream/ws_connection.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "core/runtime/runtime.hpp"

namespace quindarex_sdk::stream {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;
using quindarex::Result;
using quindarex::Task;

namespace {

// A failed operation puts its error into `ec` instead of throwing. The token keeps a reference, so
// `ec` must live until the operation is done.
auto with_ec(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

// A decorator that leaves the upgrade request with the standard headers and the API key alone.
template <class Ws>
void decorate(Ws& ws, std::shared_ptr<const quindarex::SecretString> key) {
    // The lambda holds its own share of the key, because the stream runs it later, when
    // async_handshake builds the request.
    ws.set_option(websocket::stream_base::decorator([key](websocket::request_type& req) {
        req.erase(beast::http::field::user_agent);
        req.set("x-api-key", key->view());
    }));
}

std::string upgrade_failure(const error_code& ec, const websocket::response_type& res) {
    // Only a declined upgrade has an answer to quote; after a failed read the response holds no status of the
    // server's, and the read error is what happened.
    if (ec == websocket::error::upgrade_declined && res.result_int() != 0 && res.result_int() != 101) {
        // The space is added only before a reason: 401 with "Unauthorized" gives "HTTP error: 401
        // Unauthorized", and without one the text ends at the number.
        std::string reason(res.reason());
        return "HTTP error: " + std::to_string(res.result_int()) + (reason.empty() ? "" : " " + reason);
    }
    return ec.message();
}

// The ways a transport can end without a WebSocket close frame; stream_truncated is a TLS peer
// that closed the socket without its closing alert.
bool is_end_of_stream(const error_code& ec) {
    return ec == asio::error::eof || ec == asio::ssl::error::stream_truncated ||
           ec == beast::http::error::end_of_stream;
}

// A frame this large gives its room back once read: the connection keeps only what usual frames need.
constexpr std::size_t kKeptReadRoom = 64 * 1024;

// The frame that a finished read gives, from its error and what it read; the buffer is left empty.
template <class Ws>
Frame frame_of(const Ws& ws, const error_code& ec, beast::flat_buffer& buf) {
    Frame f;
    // The order matters: a close and an end of stream are errors too, so the general `ec` branch
    // must follow them, and got_text() describes a message only after a read without error.
    if (ec == websocket::error::closed) {
        f.kind = Frame::Kind::Closed;
    } else if (is_end_of_stream(ec)) {
        f.kind = Frame::Kind::Ended;
    } else if (ec) {
        f.kind = Frame::Kind::Error;
        f.text = ec.message();
    } else if (!ws.got_text()) {
        f.kind = Frame::Kind::Binary;
    } else {
        f.kind = Frame::Kind::Text;
        f.text = beast::buffers_to_string(buf.data());
    }
    buf.clear();
    // clear() keeps the capacity, and shrink_to_fit() can release it only because the buffer is
    // empty by now. After a 200 KiB frame the memory goes back; a capacity of 10 KiB stays for the
    // next read.
    if (buf.capacity() > kKeptReadRoom) buf.shrink_to_fit();
    return f;
}

template <class Ws>
Task<Result<void>> write_text(Ws& ws, const std::string& text) {
    error_code ec;
    ws.text(true);
    // The buffer only refers to `text`, which must therefore live until the write completes;
    // send_text() keeps the string in its own coroutine frame for this.
    co_await ws.async_write(asio::buffer(text), with_ec(ec));
    if (ec) co_return quindarex::err(ec.message());
    co_return quindarex::ok();
}

template <class Ws>
Task<Result<void>> send_ping(Ws& ws) {
    error_code ec;
    websocket::ping_data empty;
    co_await ws.async_ping(empty, with_ec(ec));
    if (ec) co_return quindarex::err(ec.message());
    co_return quindarex::ok();
}

// The error is taken in and dropped, so a failed close does not throw into the caller.
template <class Ws>
Task<void> send_close(Ws& ws) {
    error_code ec;
    websocket::close_reason none;
    co_await ws.async_close(none, with_ec(ec));
}

template <class Ws>
Task<Result<void>> upgrade(Ws& ws, const WsUrl& url) {
    error_code ec;
    websocket::response_type res;
    // `res` receives the server's answer, from which upgrade_failure() quotes the status when the
    // upgrade is declined.
    co_await ws.async_handshake(res, url.host_header, url.target, with_ec(ec));
    if (ec) co_return quindarex::err(upgrade_failure(ec, res));
    co_return quindarex::ok();
}

// "[::1]" becomes "::1", the form a resolver takes; a host without both brackets passes unchanged.
std::string strip_brackets(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

// The resolver, the timers and later the stream share one executor; with a strand there, the plain
// flags need no lock.
WsConnection::WsConnection(quindarex::Executor strand, std::shared_ptr<tls::PinnedTlsConfig> tls)
    : ex_(strand), tls_config_(std::move(tls)), resolver_(strand), watchdog_(strand), keepalive_(strand) {}

WsConnection::~WsConnection() = default;

// One of the two streams must exist, or a null plain_ is dereferenced; drop() checks this before
// it calls.
asio::ip::tcp::socket& WsConnection::lowest() {
    return tls_ ? beast::get_lowest_layer(*tls_) : beast::get_lowest_layer(*plain_);
}

Task<Result<void>> WsConnection::open(WsUrl url, std::shared_ptr<const quindarex::SecretString> api_key) {
    if (url.tls && !tls_config_) co_return quindarex::err("TLS error: no TLS configuration");
    // The stream calls this from within reads, for pings, pongs and closes. The bare `this` holds
    // because the stream is a member and does not outlive the connection.
    auto on_control = [this](websocket::frame_type, beast::string_view) { touch(); };
    if (url.tls) {
        tls_ = std::make_unique<TlsWs>(ex_, tls_config_->context());
        tls_->control_callback(on_control);
        decorate(*tls_, api_key);
    } else {
        plain_ = std::make_unique<PlainWs>(ex_);
        plain_->control_callback(on_control);
        decorate(*plain_, api_key);
    }

    error_code ec;
    std::string host = strip_brackets(url.host);
    auto endpoints = co_await resolver_.async_resolve(host, url.port, with_ec(ec));
    if (ec) co_return quindarex::err("IO error: " + ec.message());
    co_await asio::async_connect(lowest(), endpoints, with_ec(ec));
    if (ec) co_return quindarex::err("IO error: " + ec.message());

    if (tls_) {
        SSL* ssl = tls_->next_layer().native_handle();
        // verify_state_ is a member rather than a local, so it outlives the handshake that may
        // report into it.
        auto prepared = tls_config_->prepare(ssl, url.host, &verify_state_);
        if (!prepared.ok()) co_return quindarex::err("TLS error: " + prepared.error());
        co_await tls_->next_layer().async_handshake(asio::ssl::stream_base::client, with_ec(ec));
        if (ec) {
            // The causes go from the most specific to the least: a failed pin, then OpenSSL's
            // verdict on the chain, then the handshake's own error, such as a reset connection.
            if (verify_state_.pin_failed) {
                co_return quindarex::err("TLS error: invalid peer certificate: " +
                                         std::string(quindarex::tls::kPinningFailed));
            }
            long verdict = SSL_get_verify_result(ssl);
            if (verdict != X509_V_OK) {
                co_return quindarex::err(std::string("TLS error: invalid peer certificate: ") +
                                         X509_verify_cert_error_string(verdict));
            }
            co_return quindarex::err("TLS error: " + ec.message());
        }
        auto upgraded = co_await upgrade(*tls_, url);
        if (!upgraded.ok()) co_return upgraded;
    } else {
        auto upgraded = co_await upgrade(*plain_, url);
        if (!upgraded.ok()) co_return upgraded;
    }
    // The activity time dates from construction until here; renewing it keeps the time spent
    // connecting from counting as silence.
    touch();
    co_return quindarex::ok();
}

Task<Result<void>> WsConnection::send_text(std::string text) {
    if (dropped_) co_return quindarex::err("connection closed");
    if (tls_) co_return co_await write_text(*tls_, text);
    co_return co_await write_text(*plain_, text);
}

Task<Result<void>> WsConnection::ping() {
    if (dropped_) co_return quindarex::err("connection closed");
    if (tls_) co_return co_await send_ping(*tls_);
    co_return co_await send_ping(*plain_);
}

// Does nothing when no stream was created yet. async_close also waits for the peer's close frame,
// so a silent peer can hold it until the watchdog drops the connection.
Task<void> WsConnection::close() {
    if (dropped_) co_return;
    if (tls_) {
        co_await send_close(*tls_);
    } else if (plain_) {
        co_await send_close(*plain_);
    }
}

Task<Frame> WsConnection::read() {
    if (dropped_ || (!tls_ && !plain_)) co_return Frame{Frame::Kind::Error, "connection closed"};
    // Awaited here, as an operation rather than a task: one coroutine frame per frame read, this one.
    read_buf_.clear();
    Frame f;
    if (tls_) {
        // The error comes back as a value, since frame_of() has to tell a close, an end and a
        // failure apart.
        auto [ec, n] = co_await tls_->async_read(read_buf_, asio::as_tuple(asio::deferred));
        f = frame_of(*tls_, ec, read_buf_);
    } else {
        auto [ec, n] = co_await plain_->async_read(read_buf_, asio::as_tuple(asio::deferred));
        f = frame_of(*plain_, ec, read_buf_);
    }
    touch();
    co_return f;
}

void WsConnection::arm_watchdog(std::chrono::milliseconds limit) {
    watch_armed_ = true;
    // A new expiry cancels a wait still pending, so the watcher of an earlier call wakes with an
    // error and leaves.
    watchdog_.expires_after(limit);
    // The watcher owns a share of the connection, which thus lives until the timer expires or is
    // cancelled. shared_from_this() requires that a shared_ptr already owns it.
    quindarex::spawn_detached(ex_, watch(shared_from_this()));
}

void WsConnection::disarm_watchdog() {
    watch_armed_ = false;
    watchdog_.cancel();
}

Task<void> WsConnection::watch(std::shared_ptr<WsConnection> self) {
    error_code ec;
    co_await self->watchdog_.async_wait(with_ec(ec));
    // Both checks are needed: cancel() cannot call back a wait that has already completed without
    // an error, and then only the cleared flag stops the drop.
    if (ec || !self->watch_armed_) co_return;
    // Lets the caller tell a timeout from its own drop(), as both make the operations fail alike.
    self->timed_out_ = true;
    self->drop();
}

void WsConnection::drop() {
    // Never reset, so a dropped connection cannot be used again.
    dropped_ = true;
    resolver_.cancel();
    keepalive_.cancel();
    // Before open() has created a stream there is no socket to close.
    if (tls_ || plain_) {
        error_code ignored;
        lowest().close(ignored);
    }
}

}  // namespace quindarex_sdk::stream
