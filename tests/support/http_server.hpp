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

namespace quindarex::test {

// One request as the loopback server received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query, as sent on the request line
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::uint64_t connection = 0;  // counts accepted connections from 1: equal values mean a reused connection

    // The first header of that name (case-insensitive), if any.
    std::optional<std::string> header(const std::string& name) const;
};

// What the server answers to one request.
struct ScriptedResponse {
    int status = 200;
    std::string reason;  // empty: a standard phrase for common codes, else "Status"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay{0};  // waits this long before answering
    bool close = false;                  // closes the connection after the answer
    // Written as it stands in place of the rendered answer: for answers that break HTTP ("" writes nothing).
    std::optional<std::string> raw;
    // After the answer, this many filler bytes follow in pieces, for as long as the peer takes them.
    std::uint64_t filler_bytes = 0;
    // Ends the connection with a reset (RST) instead of closing it.
    bool reset = false;
    // Keeps the connection open this long after the answer (a stalled peer), then goes on.
    std::chrono::milliseconds hold{0};

    static ScriptedResponse json(std::string body, int status = 200);
    static ScriptedResponse text(std::string body, int status = 200);
};

// A byte stream the server speaks HTTP/1.1 over: plain TCP here, TLS in TlsServer.
class ServerConnection {
public:
    virtual ~ServerConnection() = default;
    // Reads some bytes; 0 or less at the end of the stream or on an error.
    virtual long read(char* buf, std::size_t n) = 0;
    virtual bool write_all(const std::string& data) = 0;
};

// A loopback port on which every connection is refused for the whole test program: bound but never
// listening, so no server of this or of a parallel test program can take it meanwhile.
std::uint16_t refused_port();

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for tests.
//
// Each accepted connection is served on a thread of its own and kept alive between requests, so a client's
// connection reuse shows in RecordedRequest::connection. Answers come, in order, from the queued responses
// (push), then from the handler (set_handler), else "200 {}" as JSON. Every request is recorded.
//
//     HttpServer srv;
//     srv.push(ScriptedResponse::json(R"({"error":"bad"})", 400));
//     ... send to srv.url("/v1/x") ...
//     EXPECT_EQ(srv.requests().at(0).target, "/v1/x");
class HttpServer {
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    HttpServer();
    virtual ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by the path.
    virtual std::string url(const std::string& path = "") const;

    void push(ScriptedResponse r);
    void set_handler(Handler h);
    // Bytes written to every new connection at once, before any request: a server that speaks first, or
    // a plain server answering a TLS client's hello.
    void set_greeting(std::string bytes);

    std::vector<RecordedRequest> requests() const;
    std::size_t request_count() const;
    std::uint64_t connections_accepted() const { return accepted_.load(); }
    // Waits until at least n requests arrived; false after the timeout.
    bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until every accepted connection has ended; false after the timeout.
    bool wait_until_idle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Filler bytes the peers took, over all answers.
    std::uint64_t filler_written() const { return filler_written_.load(); }

protected:
    // Binds the socket; the acceptor runs once start() is called (subclasses start when their state is ready).
    explicit HttpServer(bool start_now);
    // Wraps an accepted socket; the TLS server performs its handshake here (nullptr drops the connection).
    virtual std::unique_ptr<ServerConnection> wrap(int fd);
    void start();
    // Stops accepting and joins every thread; subclasses call it first in their destructors.
    void stop();

private:
    void accept_loop();
    void serve(std::unique_ptr<ServerConnection> conn, int fd, std::uint64_t id);
    ScriptedResponse answer_for(const RecordedRequest& r);
    bool write_filler(ServerConnection& conn, std::uint64_t n);

    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> accepted_{0};
    std::atomic<std::uint64_t> filler_written_{0};
    std::thread acceptor_;

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::deque<ScriptedResponse> queue_;
    Handler handler_;
    std::string greeting_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> workers_;
    std::vector<int> open_fds_;
};

// The standard reason phrase of common status codes, "Status" otherwise.
std::string default_reason(int status);

}  // namespace quindarex::test
