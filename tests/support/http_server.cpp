/*
 * Serves scripted HTTP/1.1 answers on a loopback socket and records what clients send. An acceptor
 * thread gives each connection a worker, which loops in serve: read a request, record it and pick
 * its answer in answer_for, write it, then apply the scripted filler, hold, reset or close. The
 * mutex m_ guards the script, the recorded requests and the lists of workers and open descriptors,
 * while cv_ announces new requests, ended connections and shutdown. Subclasses change the
 * transport through wrap.
 */
#include "tests/support/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quindarex::test {

std::uint16_t refused_port() {
    // The initializer runs once, so later calls return the same port. The port field is left at 0,
    // which lets the system choose a free one, and getsockname reads the choice back.
    static const std::uint16_t port = [] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) throw std::runtime_error("socket failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind failed");
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        // The descriptor stays open until the program ends: that is what keeps the port reserved.
        return ntohs(addr.sin_port);
    }();
    return port;
}

namespace {

// Changes only the ASCII letters A to Z, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    // For "  a b\t" b is 2 and e is 4, so three characters, "a b", are kept.
    return s.substr(b, e - b + 1);
}

// Borrows the descriptor: serve closes it after this object is gone.
class PlainConnection : public ServerConnection {
public:
    explicit PlainConnection(int fd) : fd_(fd) {}
    long read(char* buf, std::size_t n) override { return ::recv(fd_, buf, n, 0); }
    bool write_all(const std::string& data) override {
        std::size_t off = 0;
        while (off < data.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the test program. A send may also be partial, hence the loop.
            auto w = ::send(fd_, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (w <= 0) return false;
            off += static_cast<std::size_t>(w);
        }
        return true;
    }

private:
    int fd_;
};

// Reads one request from the connection, keeping surplus bytes in `buf` for the next one.
bool read_request(ServerConnection& c, std::string& buf, RecordedRequest& out) {
    char chunk[16384];
    std::size_t head_end;
    // A read can stop anywhere, even inside the blank line that ends the head, so the whole buffer
    // is searched again after each one.
    while ((head_end = buf.find("\r\n\r\n")) == std::string::npos) {
        long n = c.read(chunk, sizeof chunk);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<std::size_t>(n));
    }
    std::string head = buf.substr(0, head_end);
    buf.erase(0, head_end + 4);

    std::size_t line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    auto sp1 = request_line.find(' ');
    auto sp2 = request_line.rfind(' ');
    // Two separate spaces are required. For "GET /a HTTP/1.1" they are at 3 and 6, and the target
    // is the two characters from position 4.
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    out.method = request_line.substr(0, sp1);
    out.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);

    std::size_t content_length = 0;
    bool chunked = false;
    // Without a line break the head is the request line alone, and the header loop is skipped.
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        auto e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        // After the last header this lies past the end of head, which ends the loop.
        pos = e + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::string value = trim(line.substr(colon + 1));
        if (lower(name) == "content-length") content_length = std::stoul(value);
        if (lower(name) == "transfer-encoding" && lower(value).find("chunked") != std::string::npos) chunked = true;
        out.headers.emplace_back(std::move(name), std::move(value));
    }

    // Makes buf hold at least `need` bytes. It may read more than that; the surplus stays in buf
    // for the next chunk or request.
    auto fill = [&](std::size_t need) {
        while (buf.size() < need) {
            long n = c.read(chunk, sizeof chunk);
            if (n <= 0) return false;
            buf.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    };
    if (chunked) {
        for (;;) {
            std::size_t le;
            while ((le = buf.find("\r\n")) == std::string::npos) {
                if (!fill(buf.size() + 1)) return false;
            }
            // Chunk sizes are hexadecimal. For "5\r\nhello\r\n" the size is 5, and 7 bytes are
            // needed after the size line, because the data ends with its own line break. A size of
            // 0 marks the last chunk.
            std::size_t size = std::stoul(buf.substr(0, le), nullptr, 16);
            buf.erase(0, le + 2);
            if (!fill(size + 2)) return false;
            out.body.append(buf, 0, size);
            buf.erase(0, size + 2);
            if (size == 0) break;
        }
        return true;
    }
    // Without a Content-Length the length is 0, so this returns at once and the body is empty.
    if (!fill(content_length)) return false;
    out.body = buf.substr(0, content_length);
    buf.erase(0, content_length);
    return true;
}

std::string render(const ScriptedResponse& r) {
    std::string reason = r.reason.empty() ? default_reason(r.status) : r.reason;
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason + "\r\n";
    bool has_length = false;
    for (const auto& [k, v] : r.headers) {
        if (lower(k) == "content-length") has_length = true;
        out += k + ": " + v + "\r\n";
    }
    // A scripted Content-Length is kept as given, so a test can announce a length that differs
    // from the body.
    if (!has_length) out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    if (r.close) out += "Connection: close\r\n";
    out += "\r\n";
    out += r.body;
    return out;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (lower(k) == lower(name)) return v;
    }
    return std::nullopt;
}

ScriptedResponse ScriptedResponse::json(std::string body, int status) {
    ScriptedResponse r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = std::move(body);
    return r;
}

ScriptedResponse ScriptedResponse::text(std::string body, int status) {
    ScriptedResponse r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    r.body = std::move(body);
    return r;
}

std::string default_reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

HttpServer::HttpServer() : HttpServer(true) {}

// The acceptor's workers call the virtual wrap, so a subclass passes false here and calls start()
// once its own part is built; before that the call could reach the base version.
HttpServer::HttpServer(bool start_now) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // The destructor does not run when this constructor throws, so the socket is closed here.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Port 0 asked the system for a free port; this is the one it picked.
    port_ = ntohs(addr.sin_port);
    if (start_now) start();
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start() {
    if (acceptor_.joinable()) return;
    acceptor_ = std::thread([this] { accept_loop(); });
}

void HttpServer::stop() {
    // Only the first call does the work, so a subclass destructor can stop the server and the base
    // destructor can call this again. The shutdown below wakes the blocked accept, and the
    // listening socket is closed only after the acceptor has ended.
    if (stopping_.exchange(true)) return;
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listen_fd_);
    std::vector<std::thread> workers;
    {
        std::lock_guard lk(m_);
        // Shutting the sockets down ends reads and writes the workers are blocked in. The
        // descriptors are not closed here, since each worker closes its own.
        for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
        workers.swap(workers_);
    }
    // Wakes workers sitting in a scripted delay or hold. They are joined without m_, which each of
    // them needs in order to finish.
    cv_.notify_all();
    for (auto& t : workers) t.join();
}

std::string HttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::push(ScriptedResponse r) {
    std::lock_guard lk(m_);
    queue_.push_back(std::move(r));
}

void HttpServer::set_handler(Handler h) {
    std::lock_guard lk(m_);
    handler_ = std::move(h);
}

void HttpServer::set_greeting(std::string bytes) {
    std::lock_guard lk(m_);
    greeting_ = std::move(bytes);
}

std::vector<RecordedRequest> HttpServer::requests() const {
    std::lock_guard lk(m_);
    return requests_;
}

std::size_t HttpServer::request_count() const {
    std::lock_guard lk(m_);
    return requests_.size();
}

bool HttpServer::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lk(m_);
    // A request counts once it has been read in full, which is before its answer is sent.
    return cv_.wait_for(lk, timeout, [&] { return requests_.size() >= n; });
}

bool HttpServer::wait_until_idle(std::chrono::milliseconds timeout) const {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, timeout, [&] { return open_fds_.empty(); });
}

std::unique_ptr<ServerConnection> HttpServer::wrap(int fd) { return std::make_unique<PlainConnection>(fd); }

void HttpServer::accept_loop() {
    while (!stopping_) {
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            // A signal or a client that gave up before being accepted does not end the loop; other
            // errors do.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Incremented before use, so the first connection gets id 1.
        std::uint64_t id = ++accepted_;
        std::lock_guard lk(m_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        // Listed before the worker exists, and under the lock the worker takes to remove it, so
        // the removal cannot come first. Finished workers stay in workers_ until stop joins them.
        open_fds_.push_back(fd);
        workers_.emplace_back([this, fd, id] { serve(wrap(fd), fd, id); });
    }
}

ScriptedResponse HttpServer::answer_for(const RecordedRequest& r) {
    std::unique_lock lk(m_);
    // Recorded before the answer is chosen, so a test that has received an answer also finds its
    // request in requests().
    requests_.push_back(r);
    cv_.notify_all();
    if (!queue_.empty()) {
        auto resp = std::move(queue_.front());
        queue_.pop_front();
        return resp;
    }
    if (handler_) {
        // The handler runs from a copy and without the lock, so it may call the server's own
        // methods, and set_handler may replace the original meanwhile. Handlers can therefore run
        // on several connections at once.
        auto h = handler_;
        lk.unlock();
        return h(r);
    }
    return ScriptedResponse::json("{}");
}

void HttpServer::serve(std::unique_ptr<ServerConnection> conn, int fd, std::uint64_t id) {
    std::string buf;
    bool reset = false;
    std::string greeting;
    {
        std::lock_guard lk(m_);
        greeting = greeting_;
    }
    // A client that is gone before the greeting is written leaves conn empty, which skips the loop
    // and goes straight to the cleanup, as does a null result from wrap.
    if (conn && !greeting.empty() && !conn->write_all(greeting)) conn.reset();
    while (conn && !stopping_) {
        RecordedRequest req;
        req.connection = id;
        if (!read_request(*conn, buf, req)) break;
        ScriptedResponse resp = answer_for(req);
        if (resp.delay.count() > 0) {
            std::unique_lock lk(m_);
            // True only when the server is stopping; an elapsed delay gives false and the answer
            // goes out.
            if (cv_.wait_for(lk, resp.delay, [&] { return stopping_.load(); })) break;
        }
        // An empty raw text still replaces the rendered answer: nothing is written and the
        // connection goes on.
        if (!conn->write_all(resp.raw ? *resp.raw : render(resp))) break;
        if (resp.filler_bytes > 0 && !write_filler(*conn, resp.filler_bytes)) break;
        if (resp.hold.count() > 0) {
            std::unique_lock lk(m_);
            if (cv_.wait_for(lk, resp.hold, [&] { return stopping_.load(); })) break;
        }
        if (resp.reset) {
            reset = true;
            break;
        }
        if (resp.close) break;
    }
    // The connection object is destroyed while its descriptor is still open, in case its
    // destructor uses it.
    conn.reset();
    std::lock_guard lk(m_);
    // Removal and close happen under one lock. Otherwise stop could shut down a descriptor number
    // that the system had already given to something else.
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
    // The reset path skips the shutdown, which would send an orderly end first.
    if (reset) {
        // A zero linger time makes close() send a reset instead of an orderly end.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
        ::shutdown(fd, SHUT_RDWR);
    }
    ::close(fd);
    // Lets wait_until_idle see that this connection has ended.
    cv_.notify_all();
}

bool HttpServer::write_filler(ServerConnection& conn, std::uint64_t n) {
    const std::string piece(64 * 1024, 'x');
    while (n > 0 && !stopping_) {
        // The last piece is cut to what remains: 100000 bytes go out as 65536 and then 34464.
        std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(n, piece.size()));
        if (!conn.write_all(piece.substr(0, len))) return false;
        // Counted piece by piece, so a test can watch the progress; a piece whose write fails is
        // not counted.
        filler_written_ += len;
        n -= len;
    }
    // False when stopping cut the filler short, which makes serve end the connection.
    return n == 0;
}

}  // namespace quindarex::test
