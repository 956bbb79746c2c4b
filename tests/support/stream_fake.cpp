/*
 * Accepts WebSocket clients on the loopback interface and runs a script for each accepted upgrade,
 * over TLS or plain. accept_loop gives each socket a thread in serve, which takes a script and an
 * upgrade status, wraps the socket in the matching stream and calls run_script; that records the
 * upgrade and hands the script a Connection. Connection reports frames and closes back to the
 * server, where m_ guards the lists and cv_ wakes a waiting test. StreamFeed supplies a script fed
 * from a FrameQueue, so a test thread can push frames while the connection's thread sends them.
 */
#include "tests/support/stream_fake.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <csignal>
#include <stdexcept>

#include "stream_protocol/server_message.hpp"

namespace quindarex::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// HTTP header names ignore case, so "upgrade" finds "Upgrade"; with repeated headers the first one
// wins.
std::optional<std::string> UpgradeRecord::header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (beast::iequals(k, name)) return v;
    }
    return std::nullopt;
}

namespace {

// A template because the TLS and plain streams are unrelated types. It borrows the stream and the
// descriptor from serve's stack, so a script must not keep it after returning.
template <class Ws>
class Connection : public FakeStreamConnection {
public:
    Connection(FakeStreamServer& server, Ws& ws, int fd) : server_(server), ws_(ws), fd_(fd) {}

    std::optional<std::string> read_text() override {
        beast::flat_buffer buf;
        beast::error_code ec;
        // Beast joins fragments into one message and answers pings inside this call, which is also
        // where the control callback runs: pings and pongs are counted while a script reads, not
        // while it stays silent.
        ws_.read(buf, ec);
        if (ec) {
            // This error means a close frame arrived. A bare hang-up gives another error and
            // leaves close_codes_ unchanged.
            if (ec == websocket::error::closed) server_.record_close(static_cast<int>(ws_.reason().code));
            return std::nullopt;
        }
        if (!ws_.got_text()) return std::nullopt;
        std::string text = beast::buffers_to_string(buf.data());
        server_.record_frame(text);
        return text;
    }
    bool send_text(const std::string& text) override {
        beast::error_code ec;
        ws_.text(true);
        ws_.write(asio::buffer(text), ec);
        return !ec;
    }
    bool send_binary(const std::string& data) override {
        beast::error_code ec;
        ws_.binary(true);
        ws_.write(asio::buffer(data), ec);
        return !ec;
    }
    bool send_ping(const std::string& payload) override {
        beast::error_code ec;
        // A control frame's payload is limited to 125 bytes, and passing c_str() ends it at the
        // first zero byte.
        ws_.ping(websocket::ping_data(payload.c_str()), ec);
        return !ec;
    }
    void send_close() override {
        beast::error_code ec;
        ws_.close(websocket::close_code::normal, ec);
    }
    // Shuts the socket down but leaves the descriptor open, because the stream still owns it and
    // closes it later.
    void drop() override { ::shutdown(fd_, SHUT_RDWR); }
    void stay_silent() override {
        while (!server_.stopping()) {
            // POLLIN is left out so that unread client data does not wake the poll; the 50 ms
            // limit lets the loop notice a stopping server.
            pollfd p{fd_, POLLRDHUP, 0};
            int n = ::poll(&p, 1, 50);
            if (n > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
        }
    }

private:
    FakeStreamServer& server_;
    Ws& ws_;
    int fd_;
};

// Reads the upgrade request, records it, and either refuses it with `status` or accepts it.
template <class Ws>
bool upgrade(FakeStreamServer& server, Ws& ws, int status, UpgradeRecord& record) {
    // One int carries every outcome: negative values hang up, 0 accepts, and a positive value is
    // sent as the HTTP status. With 503 the client gets a 503 response and the script is not run.
    if (status == FakeStreamServer::kHangUpAfterTls) return false;
    beast::flat_buffer buf;
    http::request<http::string_body> req;
    beast::error_code ec;
    // The request is read here rather than by accept, so that its target and headers can be
    // recorded even when it is refused.
    http::read(ws.next_layer(), buf, req, ec);
    if (ec || status == FakeStreamServer::kHangUpAfterRequest) return false;
    record.target = std::string(req.target());
    for (const auto& f : req) record.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    if (status > 0) {
        http::response<http::string_body> res{static_cast<http::status>(status), 11};
        res.body() = "refused";
        res.prepare_payload();
        http::write(ws.next_layer(), res, ec);
        return false;
    }
    ws.control_callback([&server](websocket::frame_type kind, beast::string_view payload) {
        if (kind == websocket::frame_type::ping) server.record_ping();
        // Pings with other payloads, such as the feed's "idle", are left out of the count, so
        // keepalives do not disturb a test that counts its own.
        if (kind == websocket::frame_type::pong && payload == "probe") server.record_pong();
    });
    // The request is already off the stream, so accept must be given the parsed copy.
    ws.accept(req, ec);
    return !ec;
}

}  // namespace

FakeStreamServer::FakeStreamServer(const TlsIdentity* identity) {
    // Writing to a client that has hung up would otherwise raise SIGPIPE and end the test process.
    // The setting is process-wide and stays after the server is gone.
    std::signal(SIGPIPE, SIG_IGN);
    if (identity) ssl_ctx_ = new_server_context(*identity);
    default_script_ = &FakeStreamServer::hello_then_read;
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the system picks a free one; getsockname below reads it back for
    // port_.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0) {
        throw std::runtime_error("fake stream server cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since the thread uses the listening socket, the TLS context and the default
    // script at once.
    acceptor_ = std::thread([this] { accept_loop(); });
}

FakeStreamServer::~FakeStreamServer() {
    // Set before the shutdown, so that the accept it wakes sees the flag and leaves its loop.
    // Joining the acceptor next means fds_ and threads_ can gain no more entries.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listen_fd_);
    {
        // The lock is released before the joins: a finishing connection needs m_ to untrack its
        // descriptor and would otherwise deadlock with this thread.
        std::lock_guard lk(m_);
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    if (ssl_ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
}

void FakeStreamServer::accept_loop() {
    while (!stopping_) {
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        // Held until the descriptor and thread are both stored. The new thread's serve blocks on
        // the same mutex, so it cannot untrack the descriptor before it is listed.
        std::lock_guard lk(m_);
        std::size_t index = ++connections_;
        cv_.notify_all();
        fds_.push_back(fd);
        threads_.emplace_back([this, fd, index] { serve(fd, index); });
    }
}

namespace {

// Forgets a connection's descriptor before it is closed, so stopping never shuts down a reused number.
struct Untrack {
    std::mutex& m;
    std::vector<int>& fds;
    int fd;
    ~Untrack() {
        std::lock_guard lk(m);
        std::erase(fds, fd);
    }
};

}  // namespace

void FakeStreamServer::serve(int fd, std::size_t index) {
    Script script;
    int status = 0;
    {
        std::lock_guard lk(m_);
        // A script is used up even if the handshake fails or the upgrade is refused. With scripts
        // A and B queued and a 503 set, the first connection discards A and the second runs B.
        // Connections arriving together take scripts in the order they get the lock, which may
        // differ from their index.
        if (!scripts_.empty()) {
            script = std::move(scripts_.front());
            scripts_.pop_front();
        } else {
            script = default_script_;
        }
        status = next_upgrade_status_;
        next_upgrade_status_ = 0;
    }
    asio::io_context ioc;
    tcp::socket sock(ioc);
    beast::error_code ec;
    sock.assign(tcp::v4(), fd, ec);
    if (ec) return;
    if (ssl_ctx_) {
        // This constructor takes over one reference to the shared context; the extra reference
        // keeps ssl_ctx_ alive for later connections.
        asio::ssl::context ctx(static_cast<SSL_CTX*>(ssl_ctx_));
        SSL_CTX_up_ref(static_cast<SSL_CTX*>(ssl_ctx_));  // the wrapper frees its handle when it goes
        websocket::stream<asio::ssl::stream<tcp::socket>> ws(std::move(sock), ctx);
        // Declared after the stream so that it is destroyed first, while the stream still holds
        // the descriptor open.
        Untrack untrack{m_, fds_, fd};
        ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
        if (!ec) run_script(ws, fd, index, status, script);
    } else {
        websocket::stream<tcp::socket> ws(std::move(sock));
        Untrack untrack{m_, fds_, fd};
        run_script(ws, fd, index, status, script);
    }
}

template <class Ws>
void FakeStreamServer::run_script(Ws& ws, int fd, std::size_t index, int status, const Script& script) {
    UpgradeRecord record;
    bool up = upgrade(*this, ws, status, record);
    {
        std::lock_guard lk(m_);
        // Added for failed upgrades too: a refused request keeps its headers, while a hang-up
        // right after TLS leaves an empty record. The script starts afterwards, so its effects
        // imply the record is there.
        upgrades_.push_back(std::move(record));
        cv_.notify_all();
    }
    if (!up) return;
    Connection<Ws> c(*this, ws, fd);
    c.index = index;
    script(c);
}

void FakeStreamServer::push_script(Script s) {
    std::lock_guard lk(m_);
    scripts_.push_back(std::move(s));
}

void FakeStreamServer::set_default_script(Script s) {
    std::lock_guard lk(m_);
    default_script_ = std::move(s);
}

void FakeStreamServer::answer_next_upgrade_with(int status) {
    std::lock_guard lk(m_);
    next_upgrade_status_ = status;
}

std::string FakeStreamServer::url(const std::string& host, const std::string& path) const {
    return std::string(ssl_ctx_ ? "wss://" : "ws://") + host + ":" + std::to_string(port_) + path;
}

std::vector<UpgradeRecord> FakeStreamServer::upgrades() const {
    std::lock_guard lk(m_);
    return upgrades_;
}

std::vector<std::string> FakeStreamServer::frames() const {
    std::lock_guard lk(m_);
    return frames_;
}

std::size_t FakeStreamServer::connections() const {
    std::lock_guard lk(m_);
    return connections_;
}

std::vector<int> FakeStreamServer::close_codes() const {
    std::lock_guard lk(m_);
    return close_codes_;
}

void FakeStreamServer::record_frame(std::string text) {
    std::lock_guard lk(m_);
    frames_.push_back(std::move(text));
    cv_.notify_all();
}

void FakeStreamServer::record_close(int code) {
    std::lock_guard lk(m_);
    close_codes_.push_back(code);
    ++closes_;
    cv_.notify_all();
}

// The predicate runs with m_ held, so it must read the members directly; calling connections() or
// frames() from it would lock the same mutex twice.
template <class F>
bool FakeStreamServer::wait(F pred, std::chrono::milliseconds limit) const {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, limit, pred);
}

bool FakeStreamServer::wait_for_frames(std::size_t n, std::chrono::milliseconds limit) const {
    return wait([&] { return frames_.size() >= n; }, limit);
}

bool FakeStreamServer::wait_for_connections(std::size_t n, std::chrono::milliseconds limit) const {
    return wait([&] { return connections_ >= n; }, limit);
}

bool FakeStreamServer::wait_for_closes(std::size_t n, std::chrono::milliseconds limit) const {
    return wait([&] { return close_codes_.size() >= n; }, limit);
}

std::string FakeStreamServer::hello_ok_text() {
    stream_protocol::server::HelloOk h;
    h.session_id = 7;
    h.server_time_ms = 1'700'000'000'000;
    return stream_protocol::encode_server_message(h);
}

void FrameQueue::push(std::string text) {
    std::lock_guard<std::mutex> l(m_);
    items_.push_back(std::move(text));
    cv_.notify_all();
}

void FrameQueue::close() {
    std::lock_guard<std::mutex> l(m_);
    closed_ = true;
    cv_.notify_all();
}

std::optional<std::string> FrameQueue::take() {
    bool closed = false;
    // An empty answer with closed still false is just an hour without frames, so the wait starts
    // again.
    while (!closed) {
        if (auto frame = take_within(std::chrono::hours(1), closed)) return frame;
    }
    return std::nullopt;
}

std::optional<std::string> FrameQueue::take_within(std::chrono::milliseconds limit, bool& closed) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, limit, [&] { return !items_.empty() || closed_; });
    // Worked out before the pop, so a closed queue still hands out its remaining frames. With one
    // frame left, this call returns it with closed false and the next returns nothing with closed
    // true.
    closed = items_.empty() && closed_;
    if (items_.empty()) return std::nullopt;
    std::string frame = std::move(items_.front());
    items_.pop_front();
    return frame;
}

StreamFeed::StreamFeed()
    : StreamFeed([](FakeStreamConnection& c, const std::string& frame) { return c.send_text(frame); }) {}

StreamFeed::StreamFeed(Sender sender) : sender_(std::move(sender)) {}

std::function<void(FakeStreamConnection&)> StreamFeed::script() {
    return [this](FakeStreamConnection& c) {
        // The queue is registered after the client's first text frame, so a push before the first
        // such frame returns false.
        if (!c.read_text()) return;
        // Shared because a newer connection may replace current_ while this script is still
        // draining its queue.
        auto queue = std::make_shared<FrameQueue>();
        {
            std::lock_guard<std::mutex> l(m_);
            // The older connection still sends what it had queued, then reads until its client
            // leaves.
            if (current_) current_->close();
            if (ended_) queue->close();
            // Made current before hello_ok goes out, so a test whose client has seen hello_ok can
            // push straight away. A frame pushed in between waits in the queue and follows
            // hello_ok.
            current_ = queue;
        }
        if (!c.send_text(FakeStreamServer::hello_ok_text())) return;
        for (bool closed = false; !closed;) {
            auto frame = queue->take_within(std::chrono::seconds(5), closed);
            // A frame goes to the sender; a quiet 5 s sends a ping; a closed queue does neither
            // and ends the loop. A failed ping is also how an idle script learns that its
            // connection is gone, including when the server shuts it down.
            if (frame ? !sender_(c, *frame) : !closed && !c.send_ping("idle")) return;
        }
        c.read_until_closed();
    };
}

bool StreamFeed::push(std::string frame) {
    std::lock_guard<std::mutex> l(m_);
    if (!current_) return false;
    current_->push(std::move(frame));
    // True means queued, not yet sent.
    return true;
}

void StreamFeed::end() {
    std::lock_guard<std::mutex> l(m_);
    ended_ = true;
    if (current_) current_->close();
}

void FakeStreamServer::hello_then_read(FakeStreamConnection& c) {
    // The first text frame counts as the hello, whatever it contains.
    if (!c.read_text()) return;
    c.send_text(hello_ok_text());
    c.read_until_closed();
}

}  // namespace quindarex::test
