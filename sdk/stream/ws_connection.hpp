#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "core/secret/secret_bytes.hpp"
#include "sdk/stream/tls.hpp"
#include "sdk/stream/ws_url.hpp"

namespace quindarex_sdk::stream {

// What one read of the socket gave.
struct Frame {
    enum class Kind { Text, Binary, Closed, Ended, Error };
    Kind kind = Kind::Error;
    std::string text;  // the frame's text, or the error's description
};

// One WebSocket connection, plain or over TLS, used from a single strand. Nothing here retries or waits
// beyond what the caller bounds with the watchdog.
class WsConnection : public std::enable_shared_from_this<WsConnection> {
public:
    using Clock = std::chrono::steady_clock;

    WsConnection(quindarex::Executor strand, std::shared_ptr<tls::PinnedTlsConfig> tls);
    ~WsConnection();
    WsConnection(const WsConnection&) = delete;
    WsConnection& operator=(const WsConnection&) = delete;

    // Name resolution, TCP, TLS for wss, then the upgrade with `x-api-key` as the one added header. Failures are
    // texts for a websocket error ("TLS error: ...", "HTTP error: 401 Unauthorized", ...).
    quindarex::Task<quindarex::Result<void>> open(WsUrl url, std::shared_ptr<const quindarex::SecretString> api_key);

    quindarex::Task<quindarex::Result<void>> send_text(std::string text);
    quindarex::Task<quindarex::Result<void>> ping();
    // A close frame without code or reason; its outcome does not matter to the caller.
    quindarex::Task<void> close();
    // The next data frame; pings are answered and control frames counted as activity meanwhile.
    quindarex::Task<Frame> read();

    // Drops the connection when `limit` passes before disarm(): every operation under way then fails.
    void arm_watchdog(std::chrono::milliseconds limit);
    void disarm_watchdog();
    bool timed_out() const { return timed_out_; }

    // Closes the socket at once; pending operations complete with an error.
    void drop();
    bool dropped() const { return dropped_; }

    // When a frame of any kind last arrived (or the connection was opened).
    Clock::time_point last_activity() const { return last_activity_; }
    void touch() { last_activity_ = Clock::now(); }

    boost::asio::steady_timer& keepalive_timer() { return keepalive_; }

private:
    // Over the bare socket: no timeout of the timed stream was ever set (the watchdog bounds the handshake and
    // the close, the keepalive the connected link), and its checks cost every read.
    using TlsWs = boost::beast::websocket::stream<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>;
    using PlainWs = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

    static quindarex::Task<void> watch(std::shared_ptr<WsConnection> self);
    boost::asio::ip::tcp::socket& lowest();

    quindarex::Executor ex_;
    std::shared_ptr<tls::PinnedTlsConfig> tls_config_;
    std::unique_ptr<TlsWs> tls_;
    std::unique_ptr<PlainWs> plain_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer watchdog_;
    boost::asio::steady_timer keepalive_;
    // Where each read puts its frame before it is copied out: kept from one read to the next, so a read does not
    // take fresh memory and give it back every time. One read runs at a time.
    boost::beast::flat_buffer read_buf_;
    tls::TlsVerifyState verify_state_;
    bool watch_armed_ = false;
    bool timed_out_ = false;
    bool dropped_ = false;
    Clock::time_point last_activity_ = Clock::now();
};

}  // namespace quindarex_sdk::stream
