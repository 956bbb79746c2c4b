#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/tls_server.hpp"

namespace quindarex::test {

// One client connection as the fake stream service sees it; the script runs on the connection's own thread.
class FakeStreamConnection {
public:
    virtual ~FakeStreamConnection() = default;
    // The client's next text frame (recorded); none once the client closed, hung up or sent a binary frame.
    virtual std::optional<std::string> read_text() = 0;
    virtual bool send_text(const std::string& text) = 0;
    virtual bool send_binary(const std::string& data) = 0;
    virtual bool send_ping(const std::string& payload) = 0;
    // A close frame; the client's answer is read and the connection ends.
    virtual void send_close() = 0;
    // Hangs up without a close frame.
    virtual void drop() = 0;
    // Reads (and records) until the client goes away; pings are answered meanwhile.
    void read_until_closed() {
        while (read_text()) {
        }
    }
    // Reads nothing and answers nothing until the client hangs up or the server stops: a dead link.
    virtual void stay_silent() = 0;
    // From 1, in accept order.
    std::size_t index = 0;
};

// Frames a test hands to a connection's script, which takes them in order and sends them.
class FrameQueue {
public:
    void push(std::string text);
    // Ends the queue: once it is drained, take() answers nothing at once.
    void close();
    // The next frame, waited for until the queue is closed.
    std::optional<std::string> take();
    // The next frame, waited for at most `limit`; `closed` tells an ended queue from a quiet one.
    std::optional<std::string> take_within(std::chrono::milliseconds limit, bool& closed);

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> items_;
    bool closed_ = false;
};

// Frames for the stream service's newest connection. Each connection takes from a queue of its own, so one the
// client has left behind (a reconnect, a new start of the page) cannot take a frame meant for its successor.
// Each connection reads the client's hello, answers hello_ok and then sends what is pushed, with a ping whenever
// the feed stays quiet for 5 s (the client counts a link as dead after two quiet keepalive periods).
class StreamFeed {
public:
    // How a connection passes one pushed frame on; false ends the connection. Sends the text as it is unless
    // the feed is made with another.
    using Sender = std::function<bool(FakeStreamConnection&, const std::string&)>;

    StreamFeed();
    explicit StreamFeed(Sender sender);

    // The script for FakeStreamServer::set_default_script; the feed must outlive the server's connections.
    std::function<void(FakeStreamConnection&)> script();
    // False while no connection is there to take it.
    bool push(std::string frame);
    // Ends the newest connection's queue and every later one's: once drained, the connection reads until the
    // client goes away.
    void end();

private:
    Sender sender_;
    std::mutex m_;
    std::shared_ptr<FrameQueue> current_;
    bool ended_ = false;
};

// What the fake saw of one upgrade request.
struct UpgradeRecord {
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
    std::optional<std::string> header(const std::string& name) const;
};

// A WebSocket server on 127.0.0.1 standing in for the stream service: over TLS with the given identity, or plain
// with none. Each connection runs the next pushed script, else the default one (hello_ok, then read until the
// client goes away). Upgrade requests, client text frames, pings and close frames are recorded.
class FakeStreamServer {
public:
    using Script = std::function<void(FakeStreamConnection&)>;

    explicit FakeStreamServer(const TlsIdentity* identity);
    ~FakeStreamServer();
    FakeStreamServer(const FakeStreamServer&) = delete;
    FakeStreamServer& operator=(const FakeStreamServer&) = delete;

    void push_script(Script s);
    void set_default_script(Script s);
    // The next upgrade is answered with this status instead of 101.
    void answer_next_upgrade_with(int status);
    // The next connection is closed without an answer: right after the TLS handshake, or once the upgrade
    // request has been read.
    static constexpr int kHangUpAfterTls = -1;
    static constexpr int kHangUpAfterRequest = -2;
    void hang_up_next(int when) { answer_next_upgrade_with(when); }

    std::string url(const std::string& host = "127.0.0.1", const std::string& path = "/v1/ws") const;
    std::uint16_t port() const { return port_; }

    std::vector<UpgradeRecord> upgrades() const;
    std::vector<std::string> frames() const;
    std::size_t connections() const;
    std::size_t pings_received() const { return pings_.load(); }
    // Pongs whose payload was "probe" (the payload FakeStreamConnection::send_ping tests use).
    std::size_t pongs_received() const { return pongs_.load(); }
    std::size_t close_frames_received() const { return closes_.load(); }
    // The close frames' codes as received (0: none given).
    std::vector<int> close_codes() const;

    // Each waits up to `limit` and says whether the condition came true.
    bool wait_for_frames(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool wait_for_connections(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool wait_for_closes(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // A hello_ok the client can decode.
    static std::string hello_ok_text();
    static void hello_then_read(FakeStreamConnection& c);

    // Called by the connections.
    void record_frame(std::string text);
    void record_ping() { ++pings_; }
    void record_pong() { ++pongs_; }
    void record_close(int code);
    bool stopping() const { return stopping_.load(); }

private:
    void accept_loop();
    void serve(int fd, std::size_t index);
    template <class Ws>
    void run_script(Ws& ws, int fd, std::size_t index, int status, const Script& script);
    template <class F>
    bool wait(F pred, std::chrono::milliseconds limit) const;

    void* ssl_ctx_ = nullptr;  // SSL_CTX, or null for plain WebSocket
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> pings_{0};
    std::atomic<std::size_t> closes_{0};
    std::atomic<std::size_t> pongs_{0};

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::deque<Script> scripts_;
    Script default_script_;
    int next_upgrade_status_ = 0;
    std::vector<UpgradeRecord> upgrades_;
    std::vector<std::string> frames_;
    std::vector<int> close_codes_;
    std::size_t connections_ = 0;
    std::vector<int> fds_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace quindarex::test
